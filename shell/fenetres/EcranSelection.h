// The small pop-up list of users of the administration screens, with its
// two uses: ticking the administrators of a planning (from the plannings
// list) and picking users to add to a group of a planning (from the
// assignments frame). The pop-up changes no table itself: validating it
// sends the assignment requests of the user module, and the server's
// answer brings the tables up to date.
//
// The built-in users "SPR" and "INV" are never offered. Every lookup in the
// user module's tables leaves their current records as they were.
//
// Main thread only.
#pragma once

#include "messaging/BaseUtilisateurs.h"
#include "ui/dialogues/OLSkinFormArrondie.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TOLSkinListe;
class TOLbsSkinButton;

// A line of the pop-up: the user, his position (from 1) in the code order of
// the user table, and whether he is ticked.
struct TEnregistrementSelection {
    std::uint32_t NumeroUtilisateur = 0;
    std::uint32_t RangCode = 0;
    bool Coche = false;
};

// The pop-up's lines, one per user, kept in code order (line n of the list
// is the n-th of them). Each entry point has its own, which exists only
// while it runs: its change waits for the data server once its pop-up has
// closed, and another entry point may run meanwhile, with a table of its
// own.
class TTableSelection {
public:
    // False (nothing added) when that user already has a line.
    bool Ajouter(const TEnregistrementSelection& e);
    int Nombre() const { return static_cast<int>(lignes_.size()); }
    // Line n (from 1) in code order; nullptr beyond the table.
    TEnregistrementSelection* Ligne(int n);
    // Every line in user-number order.
    std::vector<TEnregistrementSelection> ParNumero() const;

private:
    std::vector<TEnregistrementSelection> lignes_;
};

// The table of the entry point that began last of those that run (the one
// whose pop-up shows, if any); nullptr outside one.
TTableSelection* TableSelection();

class TEcranSelec;
// What Valider applies, once the pop-up has closed: the requests it sends
// wait for the data server on the caller's stack (a list's fiber), with no
// loop of the pop-up's below them. Answers whether anything was applied.
using TValidationSelec = std::function<bool(TEcranSelec*)>;

class TEcranSelec : public TOLSkinFormArrondie {
    Q_OBJECT
public:
    // Client 282 x 288, the close button alone in the title band; the list
    // above a 30-pixel button panel.
    explicit TEcranSelec(QWidget* parent = nullptr);
    ~TEcranSelec() override;

    TOLSkinListe* ListeSelection;
    QWidget* PanelBoutons;
    TOLbsSkinButton* BoutonAnnuler;
    TOLbsSkinButton* BoutonValider;
    // The check mark "COCHEVERTE".
    QImage ImageCoche;
    TValidationSelec ValidationSelec;
    // The lines it shows and its validation reads: its entry point's table,
    // borrowed, which outlives the pop-up; nullptr shows none.
    TTableSelection* Table = nullptr;

    // The pop-up hides: the button's modal result (OK) ends its loop, and
    // the validation runs once it has (ExecuterEcranSelec).
    void BoutonValiderClick();

    // The record of a grid row of the list, nullptr when it has none.
    TEnregistrementSelection* EnregistrementLigne(int ligneGrille) const;

protected:
    // Escape and the title band's cross end the pop-up with Cancel (2).
    void reject() override;
};

// The pop-up's top-left corner for an anchor rectangle (screen coordinates;
// right and bottom exclusive), the pop-up's geometry as designed and the
// screen's size.
QPoint PlacerEcranSelec(const QRect& ancre, const QRect& popup, const QSize& ecran);

// The anchor rectangle of a control for a pop-up of that width, opening
// rightwards or leftwards.
QRect AncreControle(QWidget* controle, int largeurPopup, bool aDroite);

// Runs a prepared pop-up next to the anchor (screen coordinates), then,
// validated, that validation, from the caller once the pop-up's loop has
// ended; the modal result (2 when the application is ending).
int ExecuterEcranSelec(TEcranSelec* ecran, const QRect& ancre, TValidationSelec validation);

// The administrators of a planning: every user allowed to administer who
// is not assigned to it, or is assigned with the administration group,
// ticked when he administers it. Validating assigns the ticked ones with
// the administration group and withdraws the unticked administrators from
// the planning. True when it was validated.
bool EditerAdministrateursProfil(QWidget* controle, std::uint32_t planning, bool ADroite);

// The users that may be added to a group of a planning (none already
// assigned to it; for an administration group only those allowed to
// administer); validating (or a double click) assigns the selected users
// with that group. True when it was validated.
bool AjouterUtilisateursProfil(TOLSkinListe* liste, std::uint32_t groupe, std::uint32_t planning);

// The administration group: the group named by the text of
// "GroupeUtilisateursAdministration"; 0 when there is none. The group
// table's current record is kept.
std::uint32_t NumeroGroupeAdministration();

// The built-in users "SPR" and "INV", never offered by the screens.
bool EstUtilisateurInterne(const TypeUtilisateur& u);

// The user's position (from 1) in the code order of the user table.
std::uint32_t RangUtilisateur(const TypeUtilisateur& u);
