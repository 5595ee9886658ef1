/*
 * Reads a product list reply; one reader serves the different product calls because they share the
 * "products" key.
 */
#include "model/response/products_response.h"

#include "resources/json_io.h"

ProductsResponse ProductsResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "products reply");
    ProductsResponse response;
    response.base = BaseResponse::fromJson(json);
    response.products = JsonIo::readList<Product>(json, "products");
    return response;
}
