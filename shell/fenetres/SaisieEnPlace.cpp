/*
 * Runs an entry over a control through the toolkit's numeric or text field and hands the value
 * back only when validated and not empty. It keeps no state: the other calls ask the toolkit, so
 * entries opened elsewhere count too.
 */
#include "shell/fenetres/SaisieEnPlace.h"

#include "ui/grille/ChampsSaisie.h"

bool TSaisieEnPlace::Saisir(QWidget* controle, const QRect& rectangle, std::string& texte, int longueurMax,
                            Genre genre)
{
    if (EnCours() || !controle)
        return false;
    // The toolkit's entry field: the whole text selected, an empty text
    // cancels, no border, Return validates.
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    // The entry works on a copy, so a cancelled or emptied field leaves the caller's text as it
    // was.
    std::string saisi = texte;
    const bool valide =
        genre == Genre::Chiffres
            ? SaisirNombre(controle, 5, rectangle, std::string(), false, true, true, ValiderSurRetour, touche, saisi,
                           false)
            : SaisirTexte(controle, 0, rectangle, longueurMax, true, true, false, ValiderSurRetour, touche, saisi);
    if (!valide || saisi.empty())
        return false;
    texte = saisi;
    return true;
}

bool TSaisieEnPlace::EnCours() { return SaisieChampsEnCours(); }

QWidget* TSaisieEnPlace::Champ()
{
    if (TChampsSaisieSimple* simple = ChampSaisieSimpleOuvert())
        return simple;
    return ChampSaisieNumeriqueOuvert();
}

bool TSaisieEnPlace::Terminer(bool annuler) { return TerminerSaisieChamps(annuler); }
