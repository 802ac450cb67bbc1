/*
 * Stores a file's state before firing the matching event, so a handler already reads the new
 * value. Setting an unchanged value does nothing, except for a folder that is still empty.
 */
#include "ui/Fichier.h"

std::string NormaliserRepertoire(const std::string& chemin)
{
    if (chemin.empty() || chemin.back() != '\\')
        return chemin;
    // Without its backslash, "C:" would mean the drive's current folder instead of its root.
    if (chemin.size() == 3)
        return chemin;
    return chemin.substr(0, chemin.size() - 1);
}

void TFichier::SetNomFichier(const std::string& nom)
{
    if (nom == nomFichier_)
        return;
    nomFichier_ = nom;
    if (OnNomFichier)
        OnNomFichier(*this);
}

void TFichier::SetRepertoire(const std::string& repertoire)
{
    std::string normalise = NormaliserRepertoire(repertoire);
    if (!repertoire_.empty() && normalise == repertoire_)
        return;
    repertoire_ = std::move(normalise);
    if (OnNomFichier)
        OnNomFichier(*this);
}

void TFichier::SetModifie(bool valeur)
{
    if (valeur == modifie_)
        return;
    modifie_ = valeur;
    if (OnModifie)
        OnModifie(*this);
}

void TFichier::SetCharge(bool valeur)
{
    if (valeur == charge_)
        return;
    charge_ = valeur;
    if (OnCharge)
        OnCharge(*this);
    // Done last, so that an OnCharge handler can still read Modifie as it was.
    if (!valeur)
        SetModifie(false);
}

void TFichier::SetActive(bool valeur)
{
    if (valeur == active_)
        return;
    active_ = valeur;
    if (SurChangementActif)
        SurChangementActif(*this, valeur);
}
