/*
 * Holds one constexpr array of key names per record kind, with no values and no logic. Code that
 * builds a record passes the matching array together with the source JSON, as SaleCatalogues does
 * with documentType and paymentMethod, so adding, renaming or moving a name here changes what is
 * served without touching that code. The written sizes guard one way only: a name too many fails
 * to compile, while a name too few leaves a zero-length view at the end. Types of values are not
 * encoded in the arrays, so the comments above some of them are where exceptions to text are
 * recorded.
 */
#pragma once

#include <array>
#include <string_view>

// The keys of the records the terminal reads, in the order it expects them. The simulator serves
// seed records reshaped to exactly these keys so a typo in a seed file cannot go unnoticed.
namespace record_keys {

// The agent key is "id_sale_agent" here but "id_sales_agent" in operationCenter. A JSON lookup
// treats those as two unrelated keys, so neither spelling can be carried over to the other record.
// Raise the 12 when adding a name, since a thirteenth under the old size stops the build. Lower it
// when removing one: otherwise user[11] silently becomes a zero-length view, which a loop over the
// array would take for one more key.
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

// The first two names also open company, so a company record repeats both of them flat instead of
// nesting a group object. "is_default" occurs in both arrays too, and again in user, each time
// belonging to the record that holds it. Merging a group record into a company record would
// therefore let one flag overwrite the other.
inline constexpr std::array<std::string_view, 3> businessGroup{"id_business_group",
                                                               "ds_business_group", "is_default"};

// In a list this long a lost comma is easy to miss, because adjacent string literals join. Without
// the comma after "allow_cash" the last two names become the single key "allow_cashallow_prepaid",
// 32 names are left for 33 places, company[32] is a zero-length view, and it all still compiles.
// Spellings differ from the neighbouring records as well: "id_identification_type" here is
// "id_type_identification" in user and documentType, and "comercial_name" is "comercialName" in
// customer.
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

// The order belongs to each record and is not shared between them. The currency keys run
// "id_currency", "code_symbol", "name_currency" here, while the currency array puts the name
// before the symbol, so aligning the two would change the order served. "percent_min_reserve" is
// also a key of company; both records carry their own value, and nothing here says which one wins.
// "ds_addres" is the key exactly as served, so a reader has to ask for it with that spelling.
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

// The live feed and the monitor use the pump reader's camelCase keys. id, idOperationCenter and
// idCompany travel as JSON integers, every other value as text.
inline constexpr std::array<std::string_view, 24> pump{"id",
                                                       "fp",
                                                       "idUser",
                                                       "idPerson",
                                                       "idGasAuthorization",
                                                       "personName",
                                                       "createdAt",
                                                       "idProduct",
                                                       "productName",
                                                       "omni",
                                                       "amount",
                                                       "volume",
                                                       "nozzle",
                                                       "authPos",
                                                       "transId",
                                                       "endTime",
                                                       "idGasAuthType",
                                                       "tstat",
                                                       "pstat",
                                                       "ft",
                                                       "ppu",
                                                       "status",
                                                       "idOperationCenter",
                                                       "idCompany"};

// Two pairs of schedule keys sit side by side: "id_schedule" with "id_schedule_enc", and
// "id_schedule_current" with "id_schedule_current_enc". They are separate entries, so filling one
// pair does not fill the other. The point of sale is "id_sales_point" here but "id_sale_point" in
// salePoint, which means that matching a work record to its sale point has to read a different key
// on each side.
inline constexpr std::array<std::string_view, 13> work{"id_company",
                                                       "id_operation_center",
                                                       "id_sales_point",
                                                       "id_working_day",
                                                       "id_schedule",
                                                       "id_schedule_enc",
                                                       "description_schedule",
                                                       "start_date",
                                                       "end_date",
                                                       "id_user",
                                                       "status",
                                                       "id_schedule_current",
                                                       "id_schedule_current_enc"};

// Only "id_schedule" and "description_schedule" also occur in work, so a schedule record cannot
// stand in for a work record: 11 of the 13 keys there would be missing. The near matches are
// different keys as well, with "start_hour" and "end_hour" here against "start_date" and
// "end_date" there. A change to either shared name has to be made in both arrays to keep them
// matching.
inline constexpr std::array<std::string_view, 6> schedule{
    "id_schedule", "cd_schedule", "description_schedule", "start_hour", "end_hour", "rest_minutes"};

// The names are laid out in columns, but the order runs along each row: salePoint[1] is
// "id_ware_house" and salePoint[4], the first name of the second row, is "id_sale_point".
// Rewrapping the rows is harmless as long as that sequence survives, whereas sorting by column
// changes the order of the keys. The warehouse id is "id_ware_house" here and "id_warehouse" in
// product, so code that relates the two records needs both spellings.
inline constexpr std::array<std::string_view, 17> salePoint{
    "id_company",      "id_ware_house", "warehouse_code",  "warehouse_name",
    "id_sale_point",   "ds_sale_point", "cd_sale_point",   "days_closing_point",
    "cd_datafono",     "is_principal",  "is_automatic",    "maximum_closing_fund",
    "pending_deposit", "id_supervisor", "agent_type_sell", "created_at",
    "status"};

// A customer carries three of these keys in camelCase: "id_economic_activity",
// "cod_economic_activity" and "ds_economic_activity" correspond to "idEconomicActivity",
// "codEconomicActivity" and "dsEconomicActivity". Moving values between the two records needs an
// explicit mapping of names, because copying equal keys would copy none of them. The code key
// starts with "cod_", not with the "cd_" used by documentType and paymentMethod. Product and
// transaction hold just the id, so the other details have to come from this record.
inline constexpr std::array<std::string_view, 5> economicActivity{
    "id_company", "id_economic_activity", "is_taxed_returned", "cod_economic_activity",
    "ds_economic_activity"};

// SaleCatalogues::load shapes each country's list with this array, and
// SaleCatalogues::documentType later finds an entry by reading "id_type_identification" through
// its own string literal. Renaming that key here alone would leave the lookup asking for a name
// the array no longer lists. The country is not among the keys: it is the member name in the seed
// and the hash key in memory, so a served record does not tell which country it came from.
inline constexpr std::array<std::string_view, 6> documentType{"id_type_identification",
                                                              "cd_type_identification",
                                                              "nm_identification",
                                                              "ds_type_identification",
                                                              "format",
                                                              "regex_valid"};

// The seed entry for a method has two more members, "id_company" and "types", which
// SaleCatalogues::readMethod stores separately and removes before shaping. They must stay out of
// this array, or shaping would look for keys that have just been erased. Both ids have to remain,
// since SaleCatalogues::paymentMethod compares "id_payment_method" and "id_payment_method_company"
// together; dropping either would break that match.
inline constexpr std::array<std::string_view, 5> paymentMethod{
    "id_payment_method", "id_payment_method_company", "cd_payment_method", "ds_payment_method",
    "name"};

// "enabled" is a JSON boolean and "customerExtras" a list; every other value is text.
inline constexpr std::array<std::string_view, 19> customer{"idTypeIdentification",
                                                           "cdTypeIdentification",
                                                           "nmIdentification",
                                                           "cdIdentification",
                                                           "name",
                                                           "lastName",
                                                           "enabled",
                                                           "idGeographicalZone",
                                                           "address",
                                                           "fiscal_address",
                                                           "comercialName",
                                                           "fiscalName",
                                                           "idGeographicalZone1",
                                                           "idGeographicalZone2",
                                                           "idGeographicalZone3",
                                                           "idEconomicActivity",
                                                           "codEconomicActivity",
                                                           "dsEconomicActivity",
                                                           "customerExtras"};

// These are the keys of one entry in a customer's "customerExtras" list. The customer array names
// only the list itself and says nothing about its contents, so the entries take their keys from
// here and need a shaping step of their own. They follow the camelCase of the record around them,
// unlike the snake_case of most arrays in this header.
inline constexpr std::array<std::string_view, 5> customerExtra{
    "idAdditionalInformation", "idTypeInformation", "descriptionType", "informationOne",
    "informationTwo"};

// Tax, currency, brand and model details all lie flat beside the product's own keys, so similar
// names need care. "it_is_taxes" at product[38] and "has_taxes" at product[47] are two distinct
// keys, as are "id_tax_detail", "cd_tax_detail" and "tax_detail"; setting one does not set
// another. "porcent_tax" is spelled as it is served. Inserting a name in the middle shifts the
// index of each later one, so refer to keys by name and not by position.
inline constexpr std::array<std::string_view, 48> product{"id_business_group",
                                                          "id_operation_center",
                                                          "id_warehouse",
                                                          "id_product",
                                                          "id_existence",
                                                          "product_code",
                                                          "physical_code",
                                                          "product_name",
                                                          "alternate_product_name",
                                                          "is_quantity_decimal",
                                                          "is_open_price",
                                                          "inventory_type",
                                                          "purchase_date",
                                                          "id_economic_activity",
                                                          "id_brand",
                                                          "brand_name",
                                                          "id_model",
                                                          "model_name",
                                                          "id_unit_measurement",
                                                          "code_symbol",
                                                          "id_currency",
                                                          "name_currency",
                                                          "description",
                                                          "unit_measurement_code",
                                                          "cd_type_product",
                                                          "ds_type_product",
                                                          "product_third_code",
                                                          "is_sales_pos",
                                                          "id_type_product",
                                                          "is_affecting_inventory",
                                                          "id_price_list",
                                                          "id_list_price_detail",
                                                          "start_date",
                                                          "unit_price",
                                                          "unit_cost",
                                                          "amount_reserved",
                                                          "quantity_current_period",
                                                          "is_composite_product",
                                                          "it_is_taxes",
                                                          "id_tax",
                                                          "cd_tax",
                                                          "ds_tax",
                                                          "id_tax_detail",
                                                          "cd_tax_detail",
                                                          "porcent_tax",
                                                          "tax_detail",
                                                          "background_color",
                                                          "has_taxes"};

// Other records repeat part of this one, but not the same part. operationCenter, product and
// deposit carry "id_currency", "name_currency" and "code_symbol", so they can be matched to a
// currency by id. A denomination has no "id_currency" and carries "code_currency" instead, so it
// has to be matched by code. Renaming either of those two keys here therefore affects a different
// set of records.
inline constexpr std::array<std::string_view, 5> currency{
    "id_currency", "code_currency", "name_currency", "nm_code_currency", "code_symbol"};

// "quantity" is a JSON integer; every other value is text.
inline constexpr std::array<std::string_view, 8> denomination{
    "id_denomination", "code_currency",    "name_currency",        "code_symbol",
    "cd_denomination", "ds_denominations", "amount_denominations", "quantity"};

// The pair "id_payment_method" and "id_payment_method_company" is what
// SaleCatalogues::paymentMethod compares, but that call also needs a company id, and a deposit has
// no "id_company", so the caller must know the company from elsewhere. "ds_payment_method" can be
// copied from the method under the same name. "ds_payment_method_company" cannot, because
// paymentMethod has no such key; copying equal names alone would leave it unfilled.
inline constexpr std::array<std::string_view, 14> deposit{"id_movement_cash",
                                                          "id_currency",
                                                          "movement_date",
                                                          "name_currency",
                                                          "code_symbol",
                                                          "id_payment_method",
                                                          "ds_payment_method",
                                                          "id_payment_method_company",
                                                          "ds_payment_method_company",
                                                          "cd_reference",
                                                          "ob_movement_cash",
                                                          "id_bank_account",
                                                          "cd_type_movement_cash",
                                                          "nm_movement_cash"};

// A client's credit or prepaid line as the line search serves it; the simulator's lines carry no
// "extras" (the terminal adds those when it authorizes).
inline constexpr std::array<std::string_view, 18> creditLine{"id_client_limit",
                                                             "id_business_group",
                                                             "id_company",
                                                             "id_vehicle",
                                                             "id_person",
                                                             "plate",
                                                             "client_name",
                                                             "description",
                                                             "type_credit_description",
                                                             "id_model",
                                                             "model_name",
                                                             "id_brand",
                                                             "brand_name",
                                                             "year",
                                                             "amount_limit",
                                                             "available_balance",
                                                             "payment_deadline",
                                                             "status"};

// "name" is the only key spelled the same here and in customer. The rest of the overlap differs in
// style, such as "last_name" against "lastName" and "cd_identification" against
// "cdIdentification", while "plate" and "days_payment_term" have no counterpart there at all.
// Building this object from a customer record therefore takes a mapping key by key. The object's
// own name is kept out of the authorization array because it is present only in some answers, and
// listing it there would make it one of the fixed keys.
inline constexpr std::array<std::string_view, 6> authorizationCustomer{
    "id_type_identification", "name",  "last_name",
    "cd_identification",      "plate", "days_payment_term"};

// A sales document as the documents list serves it; every value is text.
inline constexpr std::array<std::string_view, 13> document{"id_transaction",
                                                           "cd_transaction",
                                                           "cd_transaction_hacienda",
                                                           "nm_identification",
                                                           "person_name_customer",
                                                           "person_identification_customer",
                                                           "is_default_customer",
                                                           "total_amount",
                                                           "total_document",
                                                           "created_at",
                                                           "plate",
                                                           "km",
                                                           "observations"};

// The keys of a pump validation or continue answer beyond the envelope, in order. The
// authorization's keys sit at the top level; "authorization_customer" only when there is one.
inline constexpr std::array<std::string_view, 4> authorization{
    "authorization", "authorization_hash", "type_transaction", "id_client_limit"};

// A finished dispense as the pump transactions list serves it; every value is text or null.
inline constexpr std::array<std::string_view, 29> transaction{"id_gas_authorization",
                                                              "authorization_hash",
                                                              "pump",
                                                              "id_user",
                                                              "id_person",
                                                              "id_gas_auth_type",
                                                              "id_working_day",
                                                              "person_name",
                                                              "created_at",
                                                              "id_product",
                                                              "product_name",
                                                              "product_code",
                                                              "id_economic_activity",
                                                              "final_unit_price",
                                                              "final_amount",
                                                              "final_quantity",
                                                              "nozzle",
                                                              "final_pump_date",
                                                              "final_pump_time",
                                                              "customer_id_person",
                                                              "customer_name",
                                                              "customer_id_type_identification",
                                                              "customer_cd_identification",
                                                              "can_create_invoice",
                                                              "status",
                                                              "updated_by",
                                                              "updated_at",
                                                              "cd_transaction",
                                                              "cd_transaction_hacienda"};

} // namespace record_keys
