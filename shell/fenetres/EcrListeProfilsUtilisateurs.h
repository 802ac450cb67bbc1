// The administration frame of the user profiles (the user groups): the
// groups on the left in name order, the first one selected when the frame
// opens; for the selected group, its categories of rights and, for the
// selected category, a box of check boxes, one per right, plus the group's
// automatic disconnection. Every change is one
// modification of the group sent at once to the data server; the frame is
// rebuilt from the group table the server pushes back.
//
// The administrators' group is read-only. A group used by an assignment is
// changed or deleted only by the supervisor. Unticking a right unticks the
// rights that depend on it.
//
// Main thread only.
#pragma once

#include "model/settings/SupDroits.h"
#include "platform/Fiber.h"
#include "shell/fenetres/FrameActualisable.h"
#include "ui/controles/OLFrame.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;
class TOLSkinCheckBox;
class TOLSkinGroupBox;
class TOLSkinListe;
class TOLSkinPanelTitre;

// The caption of the automatic disconnection, cut at the first " %d ": the
// check box's text before it and the label's text from the blank after
// "%d" on; without " %d ", all for the check box.
std::pair<std::string, std::string> DecouperTexteDelai(const std::string& texte);

// The categories of a group type: type 0 or 1 has categories 0 to 6 on
// lines 1 to 7, any other type categories 1 to 5 on lines 1 to 5.
int NombreCategories(std::uint8_t type);
int CategorieDeLigne(std::uint8_t type, int ligne);
int LigneDeCategorie(std::uint8_t type, int categorie);
// The category shown when a group of that type is selected after
// `memorisee` was.
int CategorieAMontrer(std::uint8_t type, int memorisee);

// The rights cleared with a right: clearing exclusive mode clears automatic
// placement and room distribution; clearing the consultation of teachers
// clears their occupation and their services.
void EffacerDroitsDependants(TypeDroits& droits, int entree);

// The group selected in the frame (0: none); at each creation of the frame,
// the first group in name order once the frame lists groups.
std::uint32_t GroupeCourantFrame();

class TFicheProfilsUtilisateurs : public TOLSkinFrame, public IFrameActualisable {
public:
    explicit TFicheProfilsUtilisateurs(QWidget* parent = nullptr);
    ~TFicheProfilsUtilisateurs() override;

    void Actualiser() override;

    // The rights' check boxes: their name, their entry of TypeDroits, the
    // key of their caption and their box.
    struct TCaseDroit {
        const char* Nom;
        int Entree;
        const char* Cle;
        int Boite;
    };
    static const std::vector<TCaseDroit>& CasesDroits();
    // The boxes in this order: consultation of subjects, teachers,
    // diplomas, rooms, courses; modification of general rights, subjects,
    // teachers, diplomas, rooms, courses, curricula.
    static constexpr int NombreBoites = 12;
    // The box of a category for a group type.
    static int BoiteDeCategorie(std::uint8_t type, int categorie);

    QWidget* PanelPrincipal;
    QWidget* PanelGauche;
    TOLSkinPanelTitre* TitreListeProfils;
    TOLSkinListe* ListeProfilsUtilisateurs;
    QWidget* PanelDroit;
    TOLSkinPanelTitre* PanelTitreAutorisations;
    QWidget* PanelDetailsAutorisations;
    TOLSkinListe* ListeCategorie;
    std::array<TOLSkinGroupBox*, NombreBoites> Boites{};
    TOLSkinGroupBox* GBDeconnexionAutomatique;
    TOLSkinCheckBox* CBDeconnexionAutomatique;
    QLineEdit* EditDelaiDeconnexion;
    QLabel* LabelFinDeconnexionAutomatique;
    // By the check boxes' order in CasesDroits().
    std::vector<TOLSkinCheckBox*> CasesACocher;
    TOLSkinCheckBox* CaseACocher(const std::string& nom) const;

    bool SuperviseurConnecte = false;
    TypeDroits DroitsEdites{};
    std::uint8_t CategorieMemorisee = 0;

    // The group of data line n (from 1), 0 when none.
    std::uint32_t NumeroGroupeLigne(int ligne) const;
    // The box shown, -1 when none.
    int BoiteVisible() const;

    // Handlers.
    void ListeProfilsUtilisateursSurSelection();
    bool ListeProfilsUtilisateursSurRequeteModification(int ligne);
    void ListeProfilsUtilisateursSurSuppression();
    void ListeCategorieSurSelection();
    void CaseDroitClick(std::size_t indice);
    void CBDeconnexionAutomatiqueClick();
    void LabelFinDeconnexionAutomatiqueClick();
    void EditDelaiDeconnexionEdit();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void ActualiserCases();
    void MasquerBoites();
    void Disposer();
    void DisposerDetails();
    bool RendreCourant();
    void ActualiserPlusTard();

    std::vector<std::uint32_t> groupes_;
    std::size_t positionInitiale_;
    std::vector<std::size_t> pile_;
    int ligneAccedee_ = 0;
    bool actualisationPrevue_ = false;
    // The first group is selected once, when the frame first lists groups,
    // so that the frame opens on a group's rights.
    bool premierGroupeSelectionne_ = false;
    // The changes sent to the data server: each gesture that sends one
    // runs on a fiber of this group, so that the wait for the answer
    // suspends and gives the loop back to whatever opens meanwhile; the
    // list shows the outcome once the answer came. Ended first in the
    // destructor.
    platform::FiberGroup envois_;
};
