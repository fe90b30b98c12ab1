#include "core/import.hpp"

#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"

namespace mirefold::core {

using nlohmann::json;

namespace {

Result<ImportOutcome> import_legacy(const json& document, const IdGenerator& id_generator)
{
    LegacyConversion converted = MF_TRY(convert_legacy_project(document, id_generator));
    Project project = MF_TRY(project_from_json_value(std::move(converted.document)));
    if (auto error = validation_error_of(project))
        return fail(*error);
    // The limits were applied to the received document only; the converted one grew (defaults on
    // every item) and is held to the same limits whenever the stored project is opened again.
    MF_TRY_STATUS(check_json_input_limits(project_to_json(project)));
    return ImportOutcome { std::move(project), std::move(converted.report) };
}

}

Result<ImportOutcome> import_project_json(const json& document, const IdGenerator& id_generator)
{
    MF_TRY_STATUS(check_json_input_limits(document));
    if (!document.is_object())
        return fail("project must be an object");
    auto version = document.find("version");
    if (version == document.end() || !version->is_number())
        return fail(std::string(UNSUPPORTED_VERSION));
    double number = version->get<double>();
    if (number == 3) {
        Project project = MF_TRY(load_project_within_limits(document));
        return ImportOutcome { std::move(project), {} };
    }
    if (number == 2)
        return import_legacy(document, id_generator);
    return fail(std::string(UNSUPPORTED_VERSION));
}

}
