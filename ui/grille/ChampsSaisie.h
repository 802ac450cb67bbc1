// In-place entry: a line-edit laid over a rectangle of a widget (the cells
// of a list come through ui/grille/RynCustomListSaisie.h), with a nested message
// loop until the entry ends.
//
// Only one entry is open at a time. How it ended is the state byte
// EtatSaisie, a set of flags the field sets and callers read after the
// routine returned (it keeps its value until the next field is created).
// Callers may set SaisieAnnulee to end an open entry from outside.
//
// Numbers are written with the program's fixed decimal separator ",": a "."
// typed in a numeric field becomes ",", and the text comes back with ",".
//
// During an entry, exceptions that reach the message loop set
// SaisieEnErreur (which ends the entry without validation) and are then
// handed to the handler that was in place before the entry.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <string>

class QFont;
class QWidget;
class QRect;

// The key that ended an entry (one byte, in this order from 0).
enum class TypeToucheDeValidation : std::uint8_t {
    tvAucune,
    tvRetour,
    tvTabulationAvant,
    tvTabulationArriere,
    tvFlecheHaut,
    tvFlecheBas,
    tvDebut,
    tvFin,
    tvPageHaut,
    tvPageBas,
    tvFlecheGauche,
    tvFlecheDroite,
};

// Flags of EtatSaisie.
constexpr std::uint8_t SaisieValidee = 1;
constexpr std::uint8_t SaisieAnnulee = 2;
constexpr std::uint8_t SaisieEnErreur = 4;
constexpr std::uint8_t SaisieParTouche = 8;
constexpr std::uint8_t SaisieQuittee = 16;

extern std::uint8_t EtatSaisie;

// Answers true when the key ends the entry with validation, after setting
// the validation key. auDebut / aLaFin: no selection and the caret before
// the first / after the last character.
using TypeGestionTouches = bool (*)(int touche, Qt::KeyboardModifiers shift, bool auDebut, bool aLaFin,
                                    TypeToucheDeValidation& validation);

// Return: tvRetour.
bool ValiderSurRetour(int touche, Qt::KeyboardModifiers shift, bool auDebut, bool aLaFin,
                      TypeToucheDeValidation& validation);
// Tab: tvTabulationAvant; Return: tvRetour.
bool ValiderSurRetourOuTabulation(int touche, Qt::KeyboardModifiers shift, bool auDebut, bool aLaFin,
                                  TypeToucheDeValidation& validation);

// The text entry field (also the password field).
class TChampsSaisieSimple : public QLineEdit {
public:
    explicit TChampsSaisieSimple(QWidget* parent);
    ~TChampsSaisieSimple() override;

    // Without validation: cancelled. With: cancelled when an empty text
    // counts as cancelled and the text is empty, else validated by leaving.
    void TerminerChamp(bool valider);
    // Over the rectangle (width and height less 1), focused; an empty
    // rectangle hides the field.
    virtual void PlacerChamp(const QRect& rectangle);

    TypeGestionTouches GestionTouches = ValiderSurRetour;
    bool VideAnnule = false;
    TypeToucheDeValidation ToucheValidation = TypeToucheDeValidation::tvAucune;
    bool SelectionnerTout = false;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Characters other than Return and Escape; true when consumed.
    virtual bool FiltrerCaractere(QKeyEvent* e);

private:
    bool Consulter(QKeyEvent* e);
};

// The numeric field: "-" only with negative numbers, "." becomes ",".
class TChampsSaisieNumerique : public TChampsSaisieSimple {
public:
    explicit TChampsSaisieNumerique(QWidget* parent);
    ~TChampsSaisieNumerique() override;
    bool NombresNegatifs = false;

protected:
    bool FiltrerCaractere(QKeyEvent* e) override;
};

// The open fields, or nullptr.
TChampsSaisieSimple* ChampSaisieSimpleOuvert();
TChampsSaisieNumerique* ChampSaisieNumeriqueOuvert();

// Entry over a rectangle of a widget in the given font, without a frame
// and in black, for the cells of a list (SaisirTexteCellule and
// SaisirMotDePasseCellule of ui/grille/RynCustomListSaisie.h come here). An open
// entry is not validated first. With motDePasse the characters are shown as
// "*" and nothing is selected at the start.
bool SaisirTexteSurZone(QWidget* support, const QFont& police, const QRect& rectangle, int longueurMax,
                        bool selectionnerTout, bool videAnnule, TypeGestionTouches gestion,
                        TypeToucheDeValidation& touche, std::string& texte, bool motDePasse);
// Entry over a rectangle of a widget. When another entry is open, that one
// is validated and the answer is false at once.
bool SaisirTexte(QWidget* controle, int typeDonnee, const QRect& rectangle, int longueurMax, bool selectionnerTout,
                 bool videAnnule, bool avecBord, TypeGestionTouches gestion, TypeToucheDeValidation& touche,
                 std::string& texte);
// Numeric entry; the mask is a QLineEdit input mask (empty: none). The
// spinner is not offered here (avecSpinner is ignored).
bool SaisirNombre(QWidget* controle, int typeDonnee, const QRect& rectangle, const std::string& masque,
                  bool avecSpinner, bool selectionnerTout, bool videAnnule, TypeGestionTouches gestion,
                  TypeToucheDeValidation& touche, std::string& texte, bool nombresNegatifs);
// Ends an open entry: validated (by leaving) or cancelled, its field shown
// or hidden with its window. False when no entry was open, and then
// nothing changes. (The user-interface service's
// TerminerSaisie and SaisieEnCours of the windowed program come here.)
bool TerminerSaisieChamps(bool annuler);
// True while an entry field exists and is visible.
bool SaisieChampsEnCours();
// Replaceable open-entry test, SaisieChampsEnCours by default.
extern bool (*TestSaisieEnCours)();
