/*
 * Empties the model slots or tests whether one is filled. Both functions list the slots by hand,
 * so a new slot must be added to each.
 */
#include "checkers/checker_models.hpp"

namespace mirefold::checkers {

void unload_checker_models(CheckerModels& models)
{
    // Only the slots are reset; the pack, the thread count and the shared runtime pointer in
    // models keep their values.
    models.colours.reset();
    models.linker.reset();
    models.extra.reset();
    models.relations.reset();
    models.ages.reset();
    models.places.reset();
    models.days.reset();
    models.years.reset();
    models.knowledge.reset();
    models.deaths.reset();
    models.limits.reset();
    models.objects.reset();
}

bool any_checker_model_loaded(const CheckerModels& models)
{
    return models.colours || models.linker || models.extra || models.relations || models.ages || models.places
        || models.days || models.years || models.knowledge || models.deaths || models.limits || models.objects;
}

}
