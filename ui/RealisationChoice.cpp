/*
 * Keeps one valid index and announces only real changes, ending update loops.
 */
#include "RealisationChoice.h"

void TRealisationChoice::Choose(std::size_t realisation)
{
    if (realisation == realisation_ || realisation >= Realisations().size())
        return;
    realisation_ = realisation;
    emit Changed(realisation_);
}
