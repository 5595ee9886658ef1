#pragma once

#include "shop_article.h"

#include <QtGlobal>
#include <vector>

// The station shop's articles, made up the same way at every run: eleven departments (coffee,
// drinks, snacks, groceries, deli, produce, lubricants, car accessories, personal care, first
// aid, bakery), each combining ten products with eight brands (or origins, for produce) and six
// sizes. Article i belongs to department i % 11, so any count spreads over all of them; ids
// start at kFirstId and codes are the department's prefix and a four-digit number
// ("LUB-0001"). Prices end in ₡0 or ₡5; goods sold by weight or by the litre take decimal
// quantities; about one article in nineteen is out of stock.
class ShopAssortment {
public:
    static constexpr qint64 kFirstId = 10'001;

    // The most articles the departments can make without repeating a name.
    static int capacity();
    // The first count articles (count is clamped to 0..capacity()).
    static std::vector<ShopArticle> generate(int count);
};
