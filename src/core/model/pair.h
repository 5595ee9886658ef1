#pragma once

#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

// Text of a value for Pair::toString (debugging and logs): texts as they are, numbers in their
// shortest form, booleans "true"/"false", nothing as "null", lists as "[a, b]", types with a
// toString() through it, anything else as its type name.
template <class T>
QString pairValueText(const T& value);

namespace pair_detail {
template <class T>
struct IsQList : std::false_type {};
template <class T>
struct IsQList<QList<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};
} // namespace pair_detail

template <class T>
QString pairValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t> ||
                         std::is_same_v<T, std::monostate>) {
        return QStringLiteral("null");
    } else if constexpr (std::is_convertible_v<const T&, QString>) {
        return QString(value);
    } else if constexpr (std::is_integral_v<T>) {
        return QString::number(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return QString::number(double(value), 'g', QLocale::FloatingPointShortest);
    } else if constexpr (pair_detail::IsOptional<T>::value) {
        return value ? pairValueText(*value) : QStringLiteral("null");
    } else if constexpr (pair_detail::IsVariant<T>::value) {
        return std::visit([](const auto& v) { return pairValueText(v); }, value);
    } else if constexpr (pair_detail::IsQList<T>::value) {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += QStringLiteral(", ");
            out += pairValueText(value.at(i));
        }
        return out + QLatin1Char(']');
    } else if constexpr (std::is_same_v<T, QVariant>) {
        if (!value.isValid() || value.isNull())
            return QStringLiteral("null");
        return value.template canConvert<QString>() ? value.toString()
                                                    : QString::fromLatin1(value.typeName());
    } else if constexpr (requires {
                             { value.toString() } -> std::convertible_to<QString>;
                         }) {
        return value.toString();
    } else {
        return QStringLiteral("Instance of '%1'")
            .arg(QString::fromLatin1(QMetaType::fromType<T>().name()));
    }
}

// Two values of any type. The main screen's page changes carry a Pair of page number and
// payload; some blocs publish a Pair of two lists.
template <class A, class B>
struct Pair {
    A first;
    B second;

    // "Pair[" + first + ", " + second + "]", e.g. Pair<int, QString>{1, "x"} -> "Pair[1, x]".
    QString toString() const {
        return QStringLiteral("Pair[") + pairValueText(first) + QStringLiteral(", ") +
               pairValueText(second) + QLatin1Char(']');
    }

    bool operator==(const Pair&) const = default;
};
