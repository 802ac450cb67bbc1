// The partial-sending flag that network files and network data objects
// expose through IEnvoiPartiel; they delegate it to a TNetEnvoiPartiel made
// on first use of the interface (controlled by the owner, so interface
// queries go to the owner first) and freed with the owner.
#pragma once

#include "runtime/ObjetInterfacable.h"

class IEnvoiPartiel {
public:
    virtual bool EnvoiPartiel() = 0;
    virtual void DefinirEnvoiPartiel(bool valeur) = 0;

protected:
    ~IEnvoiPartiel() = default;
};

class TNetEnvoiPartiel : public TObjetInterfacable {
    QZ_CLASSE(TNetEnvoiPartiel)
    // `proprietaire` (the file or data object) must outlive this object.
    explicit TNetEnvoiPartiel(TObject* proprietaire) : TObjetInterfacable(proprietaire) {}
    explicit TNetEnvoiPartiel(TVierge v) : TObjetInterfacable(v) {}
    // Switches the flag off first, so a flag still on is reported off.
    // Subclasses that override the switch operations must call
    // Terminer() in their own destructor (a base destructor cannot reach
    // the overrides).
    ~TNetEnvoiPartiel() override;

    bool EnvoiPartiel() const { return envoiPartiel_; }
    // An equal value does nothing; a change calls Active or Desactive.
    void DefinirEnvoiPartiel(bool valeur);
    // Switches the flag off (calls Desactive when it was on).
    void Terminer() { DefinirEnvoiPartiel(false); }

protected:
    virtual void Active() {}
    virtual void Desactive() {}

private:
    bool envoiPartiel_ = false;
};
