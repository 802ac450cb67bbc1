// The message dialogs: information (closed by "&Fermer"), confirmation
// (the buttons given, Oui and Non by default) and the assistant, each with
// its band colour, picture and default button. An information message may
// wait: asked while another message is on screen (or not to be shown at
// once) it goes to the waiting queue and is shown, in order, when a later
// information message closes. MessageOuvert tells whether a message dialog
// is on screen; the state driver does not act while one is.
#pragma once

#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/texte/OLSkinCadreEditeur.h"

#include <string>

// The application's name and version, shown after the kind of message in
// the band of information and confirmation dialogs.
extern std::string TexteVersionApplication;

class TOLCustomMessage : public TOLCustomBoiteDeDialogue {
    Q_OBJECT
public:
    using TOLCustomBoiteDeDialogue::TOLCustomBoiteDeDialogue;

    static bool MessageOuvert() { return NombreMessagesOuverts > 0; }
    static int NombreMessagesOuverts;
    // Counts a message dialog on screen while it lives.
    struct Ouvert {
        Ouvert() { ++NombreMessagesOuverts; }
        ~Ouvert() { --NombreMessagesOuverts; }
        Ouvert(const Ouvert&) = delete;
        Ouvert& operator=(const Ouvert&) = delete;
    };

    // Shows the dialog, or puts it in the waiting queue (a deferrable one
    // while a message is open, or with Immediat false, unless JamaisDiffere); answers
    // ResultatBouton(BoutonClique()), 0 for a queued dialog.
    virtual int Afficher(bool Immediat);
    int Afficher() override { return Afficher(true); }

    void CreerMessage(TOLBDBoutons boutons, const std::string& caption, const TFabriqueContenu& contenu,
                      TOLbsSkinData* skinData);

    bool Differable = false;
    // Shown at once even while another message is open, over it (a message
    // the program shows by itself); a Differable one still shows the
    // waiting queue when it closes.
    bool JamaisDiffere = false;
    // The dialog deletes itself once shown from the waiting queue (set by
    // the message routines, which do not keep their dialogs).
    bool LibererApresAffichage = false;

    static int NombreMessagesDifferes();
    static bool EnFile(const TOLCustomMessage* message);
    // Deletes the waiting dialogs that delete themselves, forgets the others.
    static void ViderMessagesDifferes();

protected:
    virtual void InitialiserTitre();
    virtual void InitialiserImage() {}
    virtual void BoutonParDefaut();
    void showEvent(QShowEvent* e) override;
    void SurChangementSkinMessage(TOLbsSkinData* skinData);
};

class TOLMessagesInformations : public TOLCustomMessage {
    Q_OBJECT
public:
    using TOLCustomMessage::TOLCustomMessage;
    // CreerMessage with "&Fermer" alone, then the band's close cross shown.
    void CreerInformation(const std::string& caption, const TFabriqueContenu& contenu, TOLbsSkinData* skinData);

protected:
    void BoutonParDefaut() override;
};

class TOLCustomInformation : public TOLMessagesInformations {
    Q_OBJECT
public:
    using TOLMessagesInformations::TOLMessagesInformations;
    static std::string CaptionInformation();

protected:
    void InitialiserTitre() override;
    void InitialiserImage() override;
};

class TOLInformation : public TOLCustomInformation {
    Q_OBJECT
public:
    explicit TOLInformation(QWidget* proprietaire, const TFabriqueContenu& contenu = nullptr,
                            TOLbsSkinData* skinData = nullptr);
};

class TOLcustomConfirmation : public TOLCustomMessage {
    Q_OBJECT
public:
    using TOLCustomMessage::TOLCustomMessage;
    static std::string CaptionConfirmation();

protected:
    void InitialiserTitre() override;
    void InitialiserImage() override;
};

class TOLConfirmation : public TOLcustomConfirmation {
    Q_OBJECT
public:
    explicit TOLConfirmation(QWidget* proprietaire, TOLBDBoutons boutons = BD(OLBYes) | BD(OLBNo),
                             const TFabriqueContenu& contenu = nullptr, TOLbsSkinData* skinData = nullptr);
};

class TOLCustomMrFiche : public TOLMessagesInformations {
    Q_OBJECT
public:
    using TOLMessagesInformations::TOLMessagesInformations;

protected:
    void InitialiserTitre() override;
    void InitialiserImage() override;
};

class TOLMrFiche : public TOLCustomMrFiche {
    Q_OBJECT
public:
    explicit TOLMrFiche(QWidget* proprietaire, const std::string& caption = {},
                        const TFabriqueContenu& contenu = nullptr, TOLbsSkinData* skinData = nullptr);
};

class QLineEdit;

// The assistant dialog with a formatted document for body (a document
// frame of kind OLAide) and "&Fermer" alone, without a close cross. In
// design mode its title is edited in place, in an edit box on the band;
// leaving design mode keeps the edited text as the caption.
class TOLMrFicheEditeur : public TOLCustomMrFiche {
    Q_OBJECT
public:
    explicit TOLMrFicheEditeur(QWidget* proprietaire, const std::string& fichierRTF = {},
                               TOLbsSkinData* skinData = nullptr, TOLModeEditeur mode = OLMVisualisation);

    void DefinirMode(TOLModeEditeur mode);
    // Loads the document <name>.rtf of the document folder into the body.
    void DefinirFichierRTF(const std::string& nom);
    const std::string& FichierRTF() const { return fichierRTF_; }

    // The title: the edit box's text in design mode, else the band's.
    std::string Caption() const;
    void SetCaption(const std::string& c);

    TOLSkinCadreEditeur* Cadre() const;
    // The band's edit box; nullptr outside design mode.
    QLineEdit* EditionTitre() const { return editionTitre_; }

protected:
    void Disposer() override;
    void showEvent(QShowEvent* e) override;

private:
    void PlacerEditionTitre();

    std::string fichierRTF_;
    QLineEdit* editionTitre_ = nullptr;
};

// The pictures of the message bands: "MessageInformationIcone" and
// "MessageConfirmationIcone", drawn here and registered as PNG resources,
// and "MonsieurFiche", the title bands' help strip (ui/base/ImagesTitre.h:
// five 18-pixel squares on magenta; the assistant's band shows the fourth),
// one picture wherever it is shown.
QImage ImageMessageInformation();
QImage ImageMessageConfirmation();
QImage ImageMonsieurFiche();
// Registers them (once; also done by the first message dialog).
void DeclarerImagesMessages();
