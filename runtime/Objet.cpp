#include "runtime/Objet.h"

bool TClasse::InheritsFrom(const TClasse* autre) const
{
    for (const TClasse* c = this; c; c = c->parent_)
        if (c == autre)
            return true;
    return false;
}

const TClasse* TObject::Classe()
{
    static const TClasse classe("TObject", nullptr, nullptr);
    return &classe;
}

TObject* RepondantInterfaces(TObject* o)
{
    // A controller may itself have a controller: its answer is the answer of
    // its own controller, as its QueryInterface would give.
    while (TObject* c = o->Controleur())
        o = c;
    return o;
}
