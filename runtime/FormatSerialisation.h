// Base of the format classes: they decide which part of an object (a network
// order) a formatter writes or reads. The formatter frames an object with a
// format by the format's class name and calls it through these operations.
// One instance of a format serves every call (it has no state); the concrete
// formats belong to the messaging layer.
#pragma once

#include "runtime/ObjetInterfacable.h"

class IFormatter;

class TCustomFormatSerialisation : public TObjetInterfacable {
    QZ_CLASSE(TCustomFormatSerialisation)
    using TObjetInterfacable::TObjetInterfacable;

    // Writes the part of `objet` that the format covers.
    virtual void Serialiser(TObject* objet, IFormatter& formatter) const = 0;
    // Reads that part into an existing object.
    virtual void Deserialiser(TObject* objet, IFormatter& formatter) const = 0;
    // Makes a blank instance of `classe`, reads it, runs its
    // AfterConstruction and returns it (owned by the caller).
    virtual TObject* CreerObjet(const TClasse* classe, IFormatter& formatter) const = 0;
};
