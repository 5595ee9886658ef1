#pragma once

#include <array>
#include <string_view>

// The keys of the records the terminal reads, in the order it expects them. The simulator serves
// seed records reshaped to exactly these keys so a typo in a seed file cannot go unnoticed.
namespace record_keys {

inline constexpr std::array<std::string_view, 12> user{"id_user",
                                                       "id_person",
                                                       "id_sale_agent",
                                                       "name",
                                                       "last_name",
                                                       "id_type_identification",
                                                       "image",
                                                       "nm_identification",
                                                       "id_security_group",
                                                       "nm_security_group",
                                                       "is_default",
                                                       "has_pin"};

inline constexpr std::array<std::string_view, 3> businessGroup{"id_business_group",
                                                               "ds_business_group", "is_default"};

inline constexpr std::array<std::string_view, 33> company{"id_business_group",
                                                          "ds_business_group",
                                                          "id_company",
                                                          "cd_company",
                                                          "id_identification_type",
                                                          "nm_identification_company",
                                                          "id_country",
                                                          "fiscal_name",
                                                          "comercial_name",
                                                          "identification",
                                                          "img_company",
                                                          "fiscal_address",
                                                          "mask_number_digits",
                                                          "mask_number_separator",
                                                          "id_tax_manage",
                                                          "id_currency_default",
                                                          "percent_min_reserve",
                                                          "url_socket_pumps_listener",
                                                          "url_site",
                                                          "is_default",
                                                          "status",
                                                          "manage_coupons",
                                                          "automatic_release",
                                                          "pin_length",
                                                          "manage_pin",
                                                          "manage_forecourt",
                                                          "queue_timeout",
                                                          "group_gas_authorization",
                                                          "can_sum_gas_calculator",
                                                          "can_take_authorization",
                                                          "allow_credit",
                                                          "allow_cash",
                                                          "allow_prepaid"};

inline constexpr std::array<std::string_view, 16> operationCenter{"id_operation_center",
                                                                  "id_company",
                                                                  "id_user",
                                                                  "id_sales_agent",
                                                                  "id_price_list",
                                                                  "id_currency",
                                                                  "code_symbol",
                                                                  "name_currency",
                                                                  "list_price_date",
                                                                  "list_price_default",
                                                                  "cd_operation_center",
                                                                  "ds_operation_center",
                                                                  "ds_addres",
                                                                  "latitude",
                                                                  "longitude",
                                                                  "percent_min_reserve"};

} // namespace record_keys
