/*
 * Holds an error tree for a single owner, switching it between permanent and temporary as
 * ownership changes.
 */
#include "runtime/ErreurPossedee.h"

#include "runtime/SysUtils.h"

TErreurPossedee::TErreurPossedee(TErreur* erreur)
{
    if (!erreur)
        return;
    // Checked before anything is taken, so a refused error is left untouched.
    if (erreur->GetPere())
        throw EInvalidOperation("TErreurPossedee : l'erreur appartient d\xE9j\xE0 \xE0 une autre");
    erreur->RendrePermanent();
    erreur_ = erreur;
}

TErreurPossedee::~TErreurPossedee() { delete erreur_; }

TErreurPossedee& TErreurPossedee::operator=(TErreurPossedee&& autre) noexcept
{
    if (this != &autre) {
        delete erreur_;
        erreur_ = autre.erreur_;
        autre.erreur_ = nullptr;
    }
    return *this;
}

std::string TErreurPossedee::Texte() const
{
    if (!erreur_)
        return {};
    std::string texte = erreur_->GetTexte();
    for (INoeud* n : erreur_->Descendants()) {
        auto* r = dynamic_cast<TResultat*>(n);
        const std::string t = r ? r->GetTexte() : std::string();
        if (t.empty())
            continue;
        // The separator is left out while the text is still empty, and descendants without text
        // are skipped.
        texte += texte.empty() ? t : " : " + t;
    }
    return texte;
}

TErreur* TErreurPossedee::Liberer()
{
    TErreur* e = erreur_;
    erreur_ = nullptr;
    if (e)
        e->RendreTemporaire();
    return e;
}

void TErreurPossedee::Rattacher(TErreur*& variable, const std::string& contexte)
{
    TErreur* e = erreur_;
    // Cleared before the error is handed over, so this value's destructor cannot delete what the
    // parent now owns.
    erreur_ = nullptr;
    // Attaching makes it permanent again: its parent owns it.
    TErreur::Rattacher(e, variable, contexte);
}
