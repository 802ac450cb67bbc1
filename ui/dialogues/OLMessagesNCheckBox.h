// The message dialogs whose content is the check-box message frame
// (TFrameNCheckBox), reached through INCheckBox: every change of the frame
// resizes the dialog to it.
#pragma once

#include "ui/dialogues/OLMessages.h"
#include "ui/dialogues/OLSkinBoiteDeDialogue.h"
#include "ui/dialogues/OLSkinCadreNCheckBox.h"

// Callers get this interface from a dialog's NCheckBox() and need not know which dialog class
// stands behind it. The added controls are addressed by the name given when they were added.
class INCheckBox {
public:
    virtual ~INCheckBox() = default;
    // Texts are returned by value, so a result stays valid after the frame is changed or the
    // dialog is destroyed.
    virtual std::string Message() = 0;
    virtual std::string MessageQuestion() = 0;
    virtual std::string LibelleCheckBoxBas() = 0;
    virtual std::string TitreMessage() = 0;
    virtual std::string TitreQuestion() = 0;
    virtual void SetMessage(const std::string& t) = 0;
    virtual void SetMessageQuestion(const std::string& t) = 0;
    virtual void SetLibelleCheckBoxBas(const std::string& t) = 0;
    virtual void SetTitreMessage(const std::string& t) = 0;
    virtual void SetTitreQuestion(const std::string& t) = 0;
    virtual bool CheckBoxBasCochee() = 0;
    virtual void SetCheckBoxBasCochee(bool v) = 0;
    // The calls that take nom select one control of the frame by its name; the setters below use
    // the same key.
    virtual bool Coche(const std::string& nom) = 0;
    virtual bool Actif(const std::string& nom) = 0;
    virtual int GroupeIndex(const std::string& nom) = 0;
    // Returns a copy of the handler; changing that copy has no effect until it is handed back
    // through SetSurClic.
    virtual TSurClicControle SurClic(const std::string& nom) = 0;
    virtual void SetCoche(const std::string& nom, bool v) = 0;
    virtual void SetActif(const std::string& nom, bool v) = 0;
    virtual void SetGroupeIndex(const std::string& nom, int groupe) = 0;
    virtual void SetSurClic(const std::string& nom, TSurClicControle surClic) = 0;
    // Used together with NomControle to go through the controls by number and get the names that
    // the other calls expect. Adding or removing a control changes the count, so read it again
    // afterwards.
    virtual int NombreControles() = 0;
    virtual std::string NomControle(int n) = 0;
    virtual void SetHauteurMin(int v) = 0;
    virtual int HauteurMin() = 0;
    virtual void SetHauteurMax(int v) = 0;
    virtual int HauteurMax() = 0;
    virtual void SetLargeur(int v) = 0;
    virtual int Largeur() = 0;
    // caption, niveau, nom, position and the rest are handed to the frame unchanged; no value is
    // checked or adjusted on the way. nom is what Coche, SetActif, SetSurClic and RetirerControle
    // need later.
    virtual void AjouterCheckBox(const std::string& caption, int niveau, const std::string& nom, int position,
                                 bool coche, TSurClicControle surClic) = 0;
    virtual void AjouterRadioButton(const std::string& caption, int niveau, const std::string& nom, int position,
                                    bool coche, TSurClicControle surClic) = 0;
    // A plain button has no checked state to start with, hence no coche argument.
    virtual void AjouterBouton(const std::string& caption, const std::string& nom, int position,
                               TSurClicControle surClic) = 0;
    virtual void RetirerControle(const std::string& nom) = 0;
    // A second name for the removal, with the same effect as RetirerControle in the implementation
    // below.
    virtual void SupprimerControle(const std::string& nom) = 0;
};

// INCheckBox on the content frame of a dialog; does nothing (reads empty,
// 0 or false) when the dialog's content is not a TFrameNCheckBox.
class TOLCustomNCheckBox : public INCheckBox {
public:
    // Only stores the pointer and calls nothing on it, so it can be given a dialog that is still
    // under construction. A null dialog is accepted too.
    explicit TOLCustomNCheckBox(TOLCustomBoiteDeDialogue* dialogue) : dialogue_(dialogue) {}

    std::string Message() override;
    std::string MessageQuestion() override;
    std::string LibelleCheckBoxBas() override;
    std::string TitreMessage() override;
    std::string TitreQuestion() override;
    void SetMessage(const std::string& t) override;
    void SetMessageQuestion(const std::string& t) override;
    void SetLibelleCheckBoxBas(const std::string& t) override;
    void SetTitreMessage(const std::string& t) override;
    void SetTitreQuestion(const std::string& t) override;
    bool CheckBoxBasCochee() override;
    void SetCheckBoxBasCochee(bool v) override;
    bool Coche(const std::string& nom) override;
    bool Actif(const std::string& nom) override;
    int GroupeIndex(const std::string& nom) override;
    TSurClicControle SurClic(const std::string& nom) override;
    void SetCoche(const std::string& nom, bool v) override;
    void SetActif(const std::string& nom, bool v) override;
    void SetGroupeIndex(const std::string& nom, int groupe) override;
    void SetSurClic(const std::string& nom, TSurClicControle surClic) override;
    int NombreControles() override;
    std::string NomControle(int n) override;
    void SetHauteurMin(int v) override;
    int HauteurMin() override;
    void SetHauteurMax(int v) override;
    int HauteurMax() override;
    void SetLargeur(int v) override;
    int Largeur() override;
    void AjouterCheckBox(const std::string& caption, int niveau, const std::string& nom, int position, bool coche,
                         TSurClicControle surClic) override;
    void AjouterRadioButton(const std::string& caption, int niveau, const std::string& nom, int position, bool coche,
                            TSurClicControle surClic) override;
    void AjouterBouton(const std::string& caption, const std::string& nom, int position,
                       TSurClicControle surClic) override;
    void RetirerControle(const std::string& nom) override;
    // Forwarded so that both names share one removal path, including the resize that follows it.
    void SupprimerControle(const std::string& nom) override { RetirerControle(nom); }

private:
    // Const, yet it hands out a modifiable frame: the frame belongs to the dialog and is not part
    // of this object's own state.
    TFrameNCheckBox* frame() const;
    // Defined in the .cpp file, so it can be instantiated only there; a new setter that uses it
    // has to be written in that file and not inline here.
    template <class F> void changer(F f);
    // Not owned. The dialog must outlive this object, which holds for the classes below because
    // they contain it as a member.
    TOLCustomBoiteDeDialogue* dialogue_;
};

// The content frame's factory.
TFabriqueContenu FabriqueNCheckBox();

// The general form: the caller chooses both the buttons and the caption. The pointer from
// NCheckBox() belongs to the dialog and must not be freed or kept after it.
class TOLSkinBoiteDeDialogueNCheckBox : public TOLCustomSkinBoiteDeDialogue {
    Q_OBJECT
public:
    TOLSkinBoiteDeDialogueNCheckBox(QWidget* proprietaire, TOLBDBoutons boutons, const std::string& caption,
                                    TOLbsSkinData* skinData = nullptr);
    INCheckBox* NCheckBox() { return &nCheckBox_; }

private:
    // Initialised after the base class and before the constructor body, so it is ready when the
    // body creates the content. Derived classes that inherit the constructors get it as well.
    TOLCustomNCheckBox nCheckBox_{this};
};

// The caption is not an argument here; the constructor takes it from CaptionConfirmation().
class TOLConfirmationNCheckBox : public TOLcustomConfirmation {
    Q_OBJECT
public:
    // With only an owner given, the dialog gets the two buttons BD(OLBYes) and BD(OLBNo); passing
    // a set replaces both rather than adding to them.
    explicit TOLConfirmationNCheckBox(QWidget* proprietaire, TOLBDBoutons boutons = BD(OLBYes) | BD(OLBNo),
                                      TOLbsSkinData* skinData = nullptr);
    INCheckBox* NCheckBox() { return &nCheckBox_; }

private:
    TOLCustomNCheckBox nCheckBox_{this};
};

// Unlike TOLInformation, its band has no close cross.
class TOLInformationNCheckBox : public TOLCustomInformation {
    Q_OBJECT
public:
    // Only the owner and the skin can be chosen; caption and button are set by the constructor.
    explicit TOLInformationNCheckBox(QWidget* proprietaire, TOLbsSkinData* skinData = nullptr);
    INCheckBox* NCheckBox() { return &nCheckBox_; }

private:
    TOLCustomNCheckBox nCheckBox_{this};
};

// Takes a caption but no buttons, and is built through CreerInformation instead of the
// CreerMessage used by the confirmation and information dialogs.
class TOLMrFicheNCheckBox : public TOLCustomMrFiche {
    Q_OBJECT
public:
    explicit TOLMrFicheNCheckBox(QWidget* proprietaire, const std::string& caption = {},
                                 TOLbsSkinData* skinData = nullptr);
    INCheckBox* NCheckBox() { return &nCheckBox_; }

private:
    TOLCustomNCheckBox nCheckBox_{this};
};
