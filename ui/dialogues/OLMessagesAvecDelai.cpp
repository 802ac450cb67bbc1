#include "ui/dialogues/OLMessagesAvecDelai.h"

#include "ui/base/Horloge.h"
#include "ui/style/SkinsApplicationQZ.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TOLbsSkinData*& skinDataMessages()
{
    static TOLbsSkinData* s = nullptr;
    return s;
}

// Shows a dialog made by the routines and lets it go: deleted once shown,
// or, when it waits in the queue, once shown from there.
int afficherEtLiberer(TOLCustomBoiteDeDialogue* dialogue, bool Immediat)
{
    if (auto* message = qobject_cast<TOLCustomMessage*>(dialogue)) {
        message->LibererApresAffichage = true;
        QPointer<TOLCustomMessage> garde = message;
        const int resultat = message->Afficher(Immediat);
        if (garde && !TOLCustomMessage::EnFile(garde))
            delete garde.data();
        return resultat;
    }
    const int resultat = dialogue->Afficher();
    delete dialogue;
    return resultat;
}

// A message that opens by itself (a refused login's alert, a connection
// lost) comes above the windows open, takes the keyboard and keeps both for
// its whole time: another window made active under it (a form taking the
// next login) gives the keyboard back, or Escape would reach that window
// instead of closing the message. A window opened over it (a later modal
// window) keeps the keyboard.
class AuPremierPlan : public QObject {
public:
    explicit AuPremierPlan(QWidget* dialogue) : QObject(dialogue), dialogue_(dialogue)
    {
        dialogue->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dialogue->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* e) override
    {
        if (objet == dialogue_ && (e->type() == QEvent::Show || e->type() == QEvent::WindowDeactivate))
            // Once the event is over: the activation in progress first.
            QMetaObject::invokeMethod(this, [this] { reprendre(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void reprendre()
    {
        if (!dialogue_->isVisible() || dialogue_->isActiveWindow())
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialogue_)
            return;
        dialogue_->raise();
        dialogue_->activateWindow();
    }

    QWidget* dialogue_;
};

} // namespace

namespace {

// Tells the countdown of a self-closing dialog when it shows.
class GuetteurAffichage : public QObject {
public:
    GuetteurAffichage(QDialog* dialogue, TOLCustomDelai* delai) : QObject(dialogue), delai_(delai)
    {
        dialogue->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            delai_->Afficher();
        return false;
    }

private:
    TOLCustomDelai* delai_;
};

} // namespace

TOLCustomDelai::~TOLCustomDelai() = default;

void TOLCustomDelai::Afficher()
{
    if (!timer_)
        return;
    echeance_ = HorlogeUI::Maintenant() + delai_;
    timer_->start(delai_);
}

int TOLCustomDelai::Delai() { return timer_ ? delai_ : 0; }

void TOLCustomDelai::SetDelai(int ms)
{
    if (!dialogue_)
        return;
    if (ms == 0) {
        delete timer_;
        timer_ = nullptr;
        return;
    }
    if (!timer_) {
        timer_ = new QTimer(dialogue_);
        QObject::connect(timer_, &QTimer::timeout, dialogue_, [this] { Tick(); });
    }
    if (!guetteur_)
        guetteur_ = new GuetteurAffichage(dialogue_, this);
    timer_->stop();
    delai_ = ms;
    timer_->setInterval(ms);
    echeance_ = HorlogeUI::Maintenant() + ms;
    timer_->start();
}

void TOLCustomDelai::Tick()
{
    const std::int64_t reste = echeance_ - HorlogeUI::Maintenant();
    if (reste > 0) {
        // A timer may fire a little before its interval (a coarse one by up
        // to 5 %): the next tick comes when the delay is over, not a whole
        // delay later.
        if (timer_)
            timer_->start(static_cast<int>(std::min<std::int64_t>(reste, delai_)));
        return;
    }
    // The ticks after the deadline (a dialog still waiting to be shown)
    // come at the delay's pace again.
    if (timer_ && timer_->interval() != delai_)
        timer_->start(delai_);
    FermerParDelai();
}

void TOLCustomDelai::FermerParDelai()
{
    dialogue_->setResult(1);
    if (dialogue_->isVisible() && dialogue_->isModal())
        dialogue_->done(1);
}

// ---------------------------------------------------------------------------

TOLBDBoutons BoutonsDialogueDeMessage(TypeBoutonsMessage boutons)
{
    TOLBDBoutons r = 0;
    if (boutons & MDBYes)
        r |= BD(OLBYes);
    if (boutons & MDBNo)
        r |= BD(OLBNo);
    if (boutons & MDBCancel)
        r |= BD(OLBCancel);
    if (boutons & MDBOk)
        r |= (boutons == (MDBOk | MDBCancel)) ? BD(OLBOK) : BD(OLBFermer);
    if (boutons & MDBRetry)
        r |= BD(OLBRetry);
    if (boutons & MDBYesToAll)
        r |= BD(OLBYesToAll);
    if (boutons & MDBNoToAll)
        r |= BD(OLBNoToAll);
    return r;
}

void DefinirSkinDataMessagesSkinee(TOLbsSkinData* skinData) { skinDataMessages() = skinData; }

int AfficherMessageSkinee(bool Interactif, const std::string& Texte, const std::string& Titre,
                          TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QWidget* Controle, bool Immediat,
                          bool JamaisDiffere)
{
    if (!Interactif)
        return (Genre == GMInformation || Genre == GMAide) ? mrOk : mrYes;
    const TOLBDBoutons boutons = BoutonsDialogueDeMessage(Boutons);
    TOLbsSkinData* skin = skinDataMessages() ? skinDataMessages() : DonneesSkinParDefaut();
    QWidget* const proprietaire = nullptr;
    auto cadreVide = [](QWidget* parent) -> QWidget* { return new QWidget(parent); };

    if (Controle) {
        std::unique_ptr<TOLCustomBoiteDeDialogue> dialogue;
        switch (Genre) {
        case GMStandard:
        case GMInformation: dialogue = std::make_unique<TOLInformation>(proprietaire, cadreVide, skin); break;
        case GMConfirmation:
            dialogue = std::make_unique<TOLConfirmation>(proprietaire, boutons, cadreVide, skin);
            break;
        case GMAide: dialogue = std::make_unique<TOLMrFiche>(proprietaire, Titre, cadreVide, skin); break;
        default:
            dialogue = std::make_unique<TOLSkinBoiteDeDialogue>(proprietaire, boutons, Titre, cadreVide, skin);
            break;
        }
        // A dialog holding a caller's control is shown at once: it must give
        // the control back when the call ends.
        if (auto* m = qobject_cast<TOLCustomMessage*>(dialogue.get()))
            m->Differable = false;
        QWidget* cadre = dialogue->Contenu();
        cadre->resize(Controle->size());
        dialogue->AjusterTaille();
        QPointer<QWidget> parentAvant = Controle->parentWidget();
        const bool visibleAvant = !Controle->isHidden();
        auto* disposition = new QVBoxLayout(cadre);
        disposition->setContentsMargins(0, 0, 0, 0);
        disposition->addWidget(Controle);
        Controle->show();
        // The control goes back to its parent whatever happens (one that
        // had none is left hidden, without parent).
        struct Retour {
            QWidget* controle;
            QPointer<QWidget> parent;
            bool visible;
            ~Retour()
            {
                controle->hide();
                controle->setParent(parent);
                controle->setVisible(parent && visible);
            }
        } retour{Controle, parentAvant, visibleAvant};
        if (auto* m = qobject_cast<TOLCustomMessage*>(dialogue.get()))
            return m->Afficher(Immediat);
        return dialogue->Afficher();
    }

    TOLCustomBoiteDeDialogue* dialogue = nullptr;
    INCheckBox* n = nullptr;
    switch (Genre) {
    case GMStandard:
    case GMInformation: {
        auto* d = new TOLInformationNCheckBox(proprietaire, skin);
        n = d->NCheckBox();
        dialogue = d;
        break;
    }
    case GMConfirmation: {
        auto* d = new TOLConfirmationNCheckBox(proprietaire, boutons, skin);
        n = d->NCheckBox();
        dialogue = d;
        break;
    }
    case GMAide: {
        auto* d = new TOLMrFicheNCheckBox(proprietaire, Titre, skin);
        n = d->NCheckBox();
        dialogue = d;
        break;
    }
    default: {
        auto* d = new TOLSkinBoiteDeDialogueNCheckBox(proprietaire, boutons, Titre, skin);
        n = d->NCheckBox();
        dialogue = d;
        break;
    }
    }
    if (Genre == GMStandard || Genre == GMConfirmation || Genre == GMInformation)
        n->SetTitreMessage(Titre);
    n->SetMessage(Texte);
    if (auto* m = qobject_cast<TOLCustomMessage*>(dialogue))
        m->JamaisDiffere = JamaisDiffere;
    return afficherEtLiberer(dialogue, Immediat);
}

void AfficherMessageAvecDelaiSkinee(const std::string& Texte, const std::string& Titre, int Delai,
                                    TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat)
{
    const TOLBDBoutons boutons = BoutonsDialogueDeMessage(Boutons);
    TOLbsSkinData* skin = skinDataMessages() ? skinDataMessages() : DonneesSkinParDefaut();
    QWidget* const proprietaire = nullptr;
    TOLCustomBoiteDeDialogue* dialogue = nullptr;
    INCheckBox* n = nullptr;
    IAvecDelai* delai = nullptr;
    switch (Genre) {
    case GMConfirmation: {
        auto* d = new TOLConfirmationNCheckBoxAvecDelai(proprietaire, boutons, skin);
        n = d->NCheckBox();
        delai = d->AvecDelai();
        dialogue = d;
        break;
    }
    case GMStandard:
    case GMInformation: {
        auto* d = new TOLInformationNCheckBoxAvecDelai(proprietaire, skin);
        n = d->NCheckBox();
        delai = d->AvecDelai();
        dialogue = d;
        break;
    }
    case GMAide: {
        auto* d = new TOLMrFicheNCheckBoxAvecDelai(proprietaire, Titre, skin);
        n = d->NCheckBox();
        delai = d->AvecDelai();
        dialogue = d;
        break;
    }
    default: {
        auto* d = new TOLSkinBoiteDeDialogueNCheckBoxAvecDelai(proprietaire, boutons, Titre, skin);
        n = d->NCheckBox();
        delai = d->AvecDelai();
        dialogue = d;
        break;
    }
    }
    if (Delai != 0)
        delai->SetDelai(Delai);
    new AuPremierPlan(dialogue);
    if (Genre == GMStandard || Genre == GMConfirmation || Genre == GMInformation)
        n->SetTitreMessage(Titre);
    n->SetMessage(Texte);
    afficherEtLiberer(dialogue, Immediat);
}
