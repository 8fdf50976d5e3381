// The one choice of what will be built (Realisation.h: the network as
// designed, the printed, the field-solved or the tapped bars), owned by the
// results window and shared by the response window's list, the Bars
// window's choice of input and output and the results window's Export:
// a change in one is followed by the others, and every export is of it.
#pragma once

#include <QObject>
#include <cstddef>

#include "Realisation.h"

class TRealisationChoice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // An index of Realisations(); as designed at first.
    std::size_t Realisation() const { return realisation_; }
    // Makes `realisation` the choice; Changed follows when it differs.
    void Choose(std::size_t realisation);

signals:
    void Changed(std::size_t realisation);

private:
    std::size_t realisation_ = TSimulationChoice{}.Realisation;
};
