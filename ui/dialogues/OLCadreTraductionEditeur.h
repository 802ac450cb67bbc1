// A frame that holds one document frame (TOLSkinCadreEditeur) either alone
// or inside a dialog box of one of four kinds, and carries the page, the
// document, the title and the allowed kinds with their buttons, so that a
// whole described dialog can be rebuilt in another kind: changing the kind
// rebuilds the dialog and carries the page, the document and the title over.
//
// The kinds: OLBoite a skinned dialog box with the kind's buttons,
// OLInformation an information message, OLConfirmation a confirmation with
// the kind's buttons, OLAide an assistant dialog; the document frame is the
// dialog's content.
// Main thread only.
#pragma once

#include "ui/style/OLSkinnable.h"
#include "ui/texte/OLSkinCadreEditeur.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TOLbsSkinData;
class TOLCustomBoiteDeDialogue;

// A set of dialog buttons: bit n for the button of value n (1 Yes .. 10
// Interrupt).
using TEnsembleBoutons = std::uint16_t;
constexpr TEnsembleBoutons BoutonEditeur(int valeur) { return static_cast<TEnsembleBoutons>(1u << valeur); }
constexpr int BoutonAnnuler = 5;
constexpr int BoutonValider = 6;
constexpr int BoutonFermer = 8;

struct TEditeurPossible {
    bool Possible = false;
    TEnsembleBoutons Boutons = 0;
};

class TOLTraductionEditeur : public QWidget, public TOLSkinnableControle {
    Q_OBJECT
public:
    explicit TOLTraductionEditeur(QWidget* proprietaire = nullptr);
    // Autonome: the frame or dialog is a window of its own instead of
    // being placed inside the editor.
    TOLTraductionEditeur(QWidget* proprietaire, bool autonome, TOLbsSkinData* skinData);
    ~TOLTraductionEditeur() override;

    TOLTypeEditeur TypeCourant() const { return typeCourant_; }
    // A kind that is not possible (other than OLAucun) leaves everything
    // as it was.
    void SetTypeCourant(TOLTypeEditeur type);

    // The allowed kinds (index 0 .. 4 by TOLTypeEditeur); an index outside
    // is ignored. When the current kind becomes impossible the editor moves
    // to the first possible kind, or to OLAucun.
    TEditeurPossible Possible(int type) const;
    void SetPossible(int type, const TEditeurPossible& possible);

    const TTextHeader& Header() const { return header_; }
    void SetHeader(const TTextHeader& header);
    // The document (RTF).
    const std::string& TexteRiche() const { return contenu_; }
    void SetTexteRiche(const std::string& rtf);
    const std::string& Titre() const { return titre_; }
    void SetTitre(const std::string& titre);
    int LargeurEditeur() const;
    int HauteurEditeur() const;
    void SetLargeurEditeur(int largeur);
    void SetHauteurEditeur(int hauteur);

    // Reads the program's form resource of that name (ui/base/RessourcesFormes.h)
    // into the editor: its properties Titre, TexteRiche (RTF),
    // LargeurEditeur, HauteurEditeur and TypeCourant, in the order written.
    // Throws EDescriptionForme when there is no such resource, when it
    // describes another class, or when it cannot be read (an unknown
    // property or a value of the wrong kind); the properties read before
    // stay applied.
    void ChargerRessource(const std::string& nom);
    // Shows the dialog modally and answers its result; 0 for OLAucun.
    int Afficher();

    TOLModeEditeur ModeEditeur = OLMVisualisation;
    bool Autonome() const { return autonome_; }
    TOLSkinCadreEditeur* Cadre() const { return cadre_; }
    // The dialog holding the frame; nullptr for OLAucun.
    QWidget* Dialogue() const;
    // The dialog's caption and buttons (empty and 0 without a dialog).
    std::string TitreDialogue() const;
    TEnsembleBoutons BoutonsDialogue() const;

private:
    void Initialiser();
    TOLTypeEditeur TypeVerifie(TOLTypeEditeur type) const;
    void Reconstruire(TOLTypeEditeur type);
    void RecupererContenu(TOLTypeEditeur ancien);
    void AppliquerHeader();
    QWidget* Cible() const;

    TTextHeader header_;
    std::string contenu_;
    std::array<TEditeurPossible, 5> possibles_;
    TOLTypeEditeur typeCourant_ = OLAucun;
    TOLSkinCadreEditeur* cadre_ = nullptr;
    std::unique_ptr<TOLCustomBoiteDeDialogue> dialogue_;
    std::unique_ptr<TOLSkinCadreEditeur> cadreSeul_;
    std::string titre_;
    bool autonome_ = false;
    bool enSynchronisation_ = false;
};

// Shows the program's form resource of that name in a dialog of its own
// (an editor made autonomous, in display mode, with that skin data) and
// answers the dialog's result: a help page of a screen. A resource that
// cannot be shown answers 0 (the reason goes to the log); an empty name
// answers 0 at once.
int EditerTraductionFiche(const std::string& nom, TOLbsSkinData* skinData);
