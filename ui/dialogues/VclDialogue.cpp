/*
 * Shows message dialogs one after another and returns the button chosen. Requests go into a shared
 * queue, and AfficherMessagesEnAttente takes them out in order, building a TRynMessageForm for
 * each from the layout and button functions. A flag keeps a second display loop from starting
 * inside a running dialog. Once the queue has been freed, messages go to a plain QMessageBox or to
 * the log instead.
 */
#include "ui/dialogues/VclDialogue.h"

#include "platform/MessageLoop.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Journal.h"
#include "ui/base/Horloge.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <deque>
#include <optional>

namespace {

const TChaineRessource RS_MsgDlgAlerte{"VclDialogue_RS_MsgDlgAlerte", 64920, "Alerte"};
const TChaineRessource RS_MsgDlgConfirmation{"VclDialogue_RS_MsgDlgConfirmation", 64921, "Confirmation"};
const TChaineRessource RS_MsgDlgConseil{"VclDialogue_RS_MsgDlgConseil", 64922, "Conseil"};
const TChaineRessource RS_MsgDlgInformation{"VclDialogue_RS_MsgDlgInformation", 64923, "Information"};
const TChaineRessource RS_MsgDlgYes{"VclDialogue_RS_MsgDlgYes", 64924, "&Oui"};
const TChaineRessource RS_MsgDlgNo{"VclDialogue_RS_MsgDlgNo", 64925, "&Non"};
const TChaineRessource RS_MsgDlgOK{"VclDialogue_RS_MsgDlgOK", 64926, "Fermer"};
const TChaineRessource RS_MsgDlgCancel{"VclDialogue_RS_MsgDlgCancel", 64927, "Annuler"};
const TChaineRessource RS_MsgDlgAideFenetre{"VclDialogue_RS_MsgDlgAideFenetre", 64928, "Aide"};
const TChaineRessource RS_MsgDlgValidate{"VclDialogue_RS_MsgDlgValidate", 64929, "Valider"};
const TChaineRessource RS_MsgDlgYesToAll{"VclDialogue_RS_MsgDlgYesToAll", 64930, "Oui pour tous"};
const TChaineRessource RS_MsgDlgNoToAll{"VclDialogue_RS_MsgDlgNoToAll", 64931, "Non pour tous"};

// The control is held by a QPointer: if it is destroyed while its message waits, the pointer reads
// null and the form shows the texts instead.
struct TypeMessageEnAttente {
    std::string Texte;
    std::string Titre;
    TypeGenreMessage Genre;
    TypeBoutonsMessage Boutons;
    QPointer<QWidget> Controle;
    int Delai;
    std::uint32_t Sequence;
};

// The optional tells an empty queue from no queue. It starts out present and empty, and only
// LibererFileMessages removes it, which sends later messages down the direct path.
std::optional<std::deque<TypeMessageEnAttente>>& fileMessages()
{
    static std::optional<std::deque<TypeMessageEnAttente>> f{std::in_place};
    return f;
}

std::uint32_t NumeroMessage = 0;
// True while AfficherMessagesEnAttente runs. A call made from inside a shown dialog then returns
// at once, and the running loop shows the message it queued.
bool AffichageEnCours = false;

std::function<void(TRynMessageForm&)>& crochetFiche()
{
    static std::function<void(TRynMessageForm&)> c;
    return c;
}

std::string avecSautsDeLigne(std::string t)
{
    const std::string marque = "\\crlf\\";
    // The search resumes after the two characters just written. In "a\crlf\b" the mark at 1
    // shrinks from six characters to two, and the next search starts at 3.
    for (std::size_t p = t.find(marque); p != std::string::npos; p = t.find(marque, p + 2))
        t.replace(p, marque.size(), "\r\n");
    return t;
}

// The 50 x 70 pictures of the message form: information, confirmation, help.
QImage imageGenre(TypeGenreMessage genre)
{
    const char* signe = nullptr;
    QColor couleur;
    switch (genre) {
    case GMStandard:
    case GMConseil:
    case GMInformation: signe = "i"; couleur = QColor(0x2E, 0x7D, 0x32); break;
    case GMConfirmation: signe = "?"; couleur = QColor(0x6A, 0x3D, 0x9A); break;
    case GMAide: signe = "!"; couleur = QColor(0x1F, 0x4E, 0x79); break;
    // A null image, for GMAlerte among others, is skipped by TPanneauCouleur and leaves the plain
    // coloured column.
    default: return {};
    }
    QImage image(50, 70, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(couleur.darker(130), 2));
    p.setBrush(couleur);
    p.drawEllipse(QRectF(3, 13, 44, 44));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 13, 44, 44), Qt::AlignCenter, QString::fromLatin1(signe));
    return image;
}

// Serves both as the picture column and as the button row, where the image stays null.
class TPanneauCouleur : public QWidget {
public:
    TPanneauCouleur(QWidget* parent, TColor c) : QWidget(parent), couleur(c) {}
    TColor couleur;
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), VersQColor(couleur));
        if (!image.isNull())
            p.drawImage(QPoint(4, 15), image);
    }
};

} // namespace

std::string MotGenreMessage(TypeGenreMessage Genre, TypeBoutonsMessage Boutons)
{
    switch (Genre) {
    case GMStandard:
        // A standard message with OK as its sole button informs; with other buttons it asks
        // something and is titled as a confirmation.
        return LoadResString(Boutons == MDBOk ? RS_MsgDlgInformation : RS_MsgDlgConfirmation);
    case GMConfirmation: return LoadResString(RS_MsgDlgConfirmation);
    case GMConseil: return LoadResString(RS_MsgDlgConseil);
    case GMInformation: return LoadResString(RS_MsgDlgInformation);
    case GMAide: return LoadResString(RS_MsgDlgAideFenetre);
    case GMAlerte: return LoadResString(RS_MsgDlgAlerte);
    default: return {};
    }
}

TColor CouleurGenreMessage(TypeGenreMessage Genre)
{
    switch (Genre) {
    case GMConfirmation: return 0x9999CC;
    case GMAide: return 0xCCCC99;
    case GMAlerte: return 0x0000FF;
    default: return 0x99CC99;
    }
}

// Works out the sizes of a text message from a function that gives the labels' height for a width,
// so it needs no widgets. The 23 added are 4 above the title, 15 between title and text and 4
// below; the 37 between panel and client height are the 4 above the panel and the 33 of the button
// row.
TDispositionMessage DispositionMessage(const std::function<int(int largeur)>& HauteurLabels, int LargeurScrollBar)
{
    TDispositionMessage d;
    d.LargeurLabels = 408;
    d.H = HauteurLabels(d.LargeurLabels) + 23;
    // The narrower width wraps the texts higher, so they are measured again. With a bar of 15,
    // labels of 500 at width 408 give 523; at 393 they may take 520, so H becomes 543, seen
    // through a panel of 418.
    if (d.H > 418) {
        d.ScrollBar = true;
        d.LargeurLabels = 408 - LargeurScrollBar;
        d.H = HauteurLabels(d.LargeurLabels) + 23;
    }
    // The panel stays between 118 and 418: labels of 50 give H = 73, hence a panel of 118 and a
    // client height of 155.
    if (d.H < 118) {
        d.HauteurClient = 155;
        d.HauteurPanneau = 118;
    } else if (d.H < 418) {
        d.HauteurClient = d.H + 37;
        d.HauteurPanneau = d.H;
    } else {
        d.HauteurClient = 455;
        d.HauteurPanneau = 418;
    }
    return d;
}

// Returns the buttons from left to right with their positions, the default one and the one Escape
// presses. A combination not listed in the switch gives no buttons.
std::vector<TBoutonMessage> BoutonsMessageParDefaut(TypeBoutonsMessage Boutons, int LargeurPanneau)
{
    auto libelle = [](const TChaineRessource& r) { return " " + LoadResString(r) + " "; };
    const TBoutonMessage oui{mrYes, libelle(RS_MsgDlgYes), 75, 0, false, false};
    const TBoutonMessage non{mrNo, libelle(RS_MsgDlgNo), 75, 0, false, false};
    const TBoutonMessage annuler{mrCancel, libelle(RS_MsgDlgCancel), 75, 0, false, false};
    const TBoutonMessage ok{mrOk,
                            " " + LoadResString(Boutons == (MDBOk | MDBCancel) ? RS_MsgDlgValidate : RS_MsgDlgOK) + " ",
                            75, 0, false, false};
    const TBoutonMessage ouiTous{mrYesToAll, libelle(RS_MsgDlgYesToAll), 97, 0, false, false};
    const TBoutonMessage nonTous{mrNoToAll, libelle(RS_MsgDlgNoToAll), 97, 0, false, false};

    // Placed from the right edge, first the rightmost.
    std::vector<TBoutonMessage> places;
    int defaut = 0;
    int annulation = 0;
    switch (Boutons) {
    case MDBYes | MDBNo | MDBCancel: places = {annuler, non, oui}; defaut = mrYes; annulation = mrCancel; break;
    case MDBYes | MDBNo: places = {non, oui}; defaut = mrYes; annulation = mrNo; break;
    case MDBOk | MDBCancel: places = {ok, annuler}; defaut = mrOk; annulation = mrCancel; break;
    // The single button is both default and cancel, so Enter and Escape both answer mrOk.
    case MDBOk: places = {ok}; defaut = mrOk; annulation = mrOk; break;
    case MDBYes | MDBCancel: places = {annuler, oui}; defaut = mrYes; annulation = mrCancel; break;
    case MDBYes | MDBNo | MDBYesToAll | MDBNoToAll:
        places = {nonTous, non, ouiTous, oui};
        defaut = mrYes;
        annulation = mrNo;
        break;
    default: return {};
    }
    int largeurCourante = 0;
    for (TBoutonMessage& b : places) {
        // Each button keeps 4 pixels to its right. In a width of 500, Non lands at 500 - 0 - 75 -
        // 4 = 421 and Oui at 500 - 79 - 75 - 4 = 342.
        b.Gauche = LargeurPanneau - largeurCourante - b.Largeur - 4;
        largeurCourante += b.Largeur + 4;
        b.Defaut = b.Resultat == defaut;
        b.Annulation = b.Resultat == annulation;
    }
    // Reversed to read left to right; the form creates its buttons in this order, which also sets
    // their tab order.
    return {places.rbegin(), places.rend()};
}

int TypeBoiteMessage(TypeBoutonsMessage Boutons)
{
    auto a = [&](TypeBoutonsMessage f) { return (Boutons & f) == f; };
    // Tested before Yes and No alone, which this set contains and which would otherwise match
    // first. The codes are read by the switch in AfficherMessageParDefaut.
    if (a(MDBYes | MDBNo | MDBCancel))
        return 3;
    if (a(MDBYes | MDBNo))
        return 4;
    if (a(MDBCancel | MDBRetry))
        return 5;
    if (a(MDBCancel | MDBOk))
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------

TRynMessageForm::TRynMessageForm(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                                 TypeBoutonsMessage Boutons, QWidget* Controle, int Delai)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    const TColor couleur = CouleurGenreMessage(Genre);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VersQColor(couleur));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* images = new TPanneauCouleur(this, couleur);
    images->image = imageGenre(Genre);
    auto* panneauBoutons = new TPanneauCouleur(this, couleur);

    int largeurClient = 500;
    int hauteurClient = 155;
    if (Controle) {
        // The margins are 58 on the left for the picture and 4 on the right, then 4 above and 33
        // below for the buttons.
        largeurClient = Controle->width() + 62;
        hauteurClient = Controle->height() + 37;
        // The form becomes the control's parent and would delete it with itself, so
        // afficherMessageEnAttente takes it back. Changing the parent hides a widget, hence the
        // show.
        Controle->setParent(this);
        Controle->move(58, 4);
        Controle->show();
    } else {
        auto* panneau = new QWidget(this);
        panneau->setAutoFillBackground(true);
        QPalette blanc = panneau->palette();
        blanc.setColor(QPalette::Window, Qt::white);
        panneau->setPalette(blanc);
        auto* titreEtTexte = new QWidget(panneau);
        titreEtTexte->setAutoFillBackground(true);
        titreEtTexte->setPalette(blanc);
        QFont police(QStringLiteral("Arial"));
        police.setPixelSize(12);
        labelTitre_ = new QLabel(TexteQt(avecSautsDeLigne(Titre.substr(0, 255))), titreEtTexte);
        QFont gras = police;
        gras.setBold(true);
        labelTitre_->setFont(gras);
        labelTexte_ = new QLabel(TexteQt(avecSautsDeLigne(Texte)), titreEtTexte);
        labelTexte_->setFont(police);
        for (QLabel* l : {labelTitre_, labelTexte_}) {
            l->setWordWrap(true);
            // Plain text keeps QLabel from reading a message that contains tags as rich text.
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        scrollBar_ = new QScrollBar(Qt::Vertical, panneau);
        scrollBar_->setFixedWidth(15);
        // An empty label counts for nothing, so a message without a title has its text start at
        // 19.
        auto hauteur = [](QLabel* l, int w) { return l->text().isEmpty() ? 0 : l->heightForWidth(w); };
        disposition_ = DispositionMessage(
            [&](int w) { return hauteur(labelTitre_, w) + hauteur(labelTexte_, w); }, scrollBar_->width());
        const int w = disposition_.LargeurLabels;
        labelTitre_->setGeometry(15, 4, w, hauteur(labelTitre_, w));
        // QRect's bottom is the last row inside, hence the + 1. A title 15 high spans 4 to 18, and
        // the text starts at 34.
        labelTexte_->setGeometry(15, labelTitre_->geometry().bottom() + 1 + 15, w, hauteur(labelTexte_, w));
        hauteurClient = disposition_.HauteurClient;
        const int H = disposition_.H;
        panneau->setGeometry(58, 4, 438, disposition_.HauteurPanneau);
        scrollVisible_ = disposition_.ScrollBar;
        scrollBar_->setVisible(scrollVisible_);
        if (scrollVisible_) {
            titreEtTexte->setGeometry(0, 0, panneau->width() - scrollBar_->width(), H);
            scrollBar_->setGeometry(panneau->width() - scrollBar_->width(), 0, scrollBar_->width(), panneau->height());
            // The bar's height must be set before this. With H = 543 and a bar of 418 the range is
            // 0 to 125, and the last value brings the end of the text to the panel's bottom.
            scrollBar_->setRange(0, H - scrollBar_->height());
            scrollBar_->setPageStep(0);
            scrollBar_->setValue(0);
            connect(scrollBar_, &QScrollBar::valueChanged, titreEtTexte, [titreEtTexte](int v) { titreEtTexte->move(0, -v); });
        } else {
            titreEtTexte->setGeometry(0, 0, panneau->width(), H);
        }
    }
    setFixedSize(largeurClient, hauteurClient);
    images->setGeometry(0, 0, 58, hauteurClient - 33);
    panneauBoutons->setGeometry(0, hauteurClient - 33, largeurClient, 33);

    const std::string mot = MotGenreMessage(Genre, Boutons);
    // Relies on the order of the enumeration: kinds after GMAlerte get no window title.
    if (Genre <= GMAlerte)
        setWindowTitle(TexteQt(TitreApplicationMessages + " - " + mot));

    QFont policeBouton(QStringLiteral("Arial"));
    policeBouton.setPixelSize(12);
    policeBouton.setBold(true);
    for (const TBoutonMessage& b : BoutonsMessageParDefaut(Boutons, largeurClient)) {
        auto* bouton = new QPushButton(TexteQt(b.Libelle), panneauBoutons);
        bouton->setFont(policeBouton);
        bouton->setGeometry(b.Gauche, 4, b.Largeur, 25);
        // Otherwise a focused button would become the default by itself; here Enter goes to the
        // button marked by Defaut unless another is set.
        bouton->setAutoDefault(false);
        bouton->setDefault(b.Defaut);
        if (b.Defaut)
            bouton->setFocus();
        if (b.Annulation)
            annulation_ = bouton;
        // Copied because the click handler outlives the loop and its list of buttons.
        const int resultat = b.Resultat;
        connect(bouton, &QPushButton::clicked, this, [this, resultat] { done(resultat); });
        boutons_.push_back(bouton);
    }

    if (Delai != 0) {
        timer_ = new QTimer(this);
        timer_->setInterval(Delai);
        // The deadline is kept on the HorlogeUI clock, and the timer only prompts a look at it.
        // The timer repeats, so a tick that comes too early is followed by another after Delai. A
        // Delai of 0 creates no timer.
        echeance_ = HorlogeUI::Maintenant() + Delai;
        connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_->start();
    }
}

TRynMessageForm::~TRynMessageForm() = default;

void TRynMessageForm::Tick()
{
    if (timer_ && HorlogeUI::Maintenant() >= echeance_)
        FermerParDelai();
}

void TRynMessageForm::keyPressEvent(QKeyEvent* e)
{
    // QDialog would close with its own rejected result. Clicking the cancel button gives that
    // button's answer instead, mrNo for a Yes and No message; without such a button Escape does
    // nothing.
    if (e->key() == Qt::Key_Escape) {
        if (annulation_)
            annulation_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

void CreerFileMessages()
{
    // Messages still waiting in an earlier queue are dropped.
    fileMessages().emplace();
    AffichageEnCours = false;
}

// Waiting messages are lost unshown. A display loop under way ends after its current dialog, as it
// tests the queue at each turn.
void LibererFileMessages() { fileMessages().reset(); }

int NombreMessagesEnAttente() { return fileMessages() ? static_cast<int>(fileMessages()->size()) : 0; }

// An empty function removes the hook, which is tested before each call.
void DefinirCrochetFicheMessage(std::function<void(TRynMessageForm&)> crochet) { crochetFiche() = std::move(crochet); }

void AjouterMessageEnAttente(const std::string& Texte, const std::string& Titre, TypeGenreMessage Genre,
                             TypeBoutonsMessage Boutons, QWidget* Controle, int Delai)
{
    // Without a queue the message is dropped silently, so callers that need another outlet test
    // for the queue first.
    if (!fileMessages())
        return;
    ++NumeroMessage;
    fileMessages()->push_back({Texte, Titre.substr(0, 255), Genre, Boutons, Controle, Delai, NumeroMessage});
}

namespace {

// Lends the control to a dialog for the time of one message, then gives it back to its former
// parent with its former visibility.
int afficherMessageEnAttente(const TypeMessageEnAttente& m)
{
    QWidget* controle = m.Controle.data();
    QPointer<QWidget> parent = controle ? controle->parentWidget() : nullptr;
    // isHidden rather than isVisible: a control whose parent is not on screen yet still counts as
    // shown.
    const bool visible = controle && !controle->isHidden();
    auto rendre = [&] {
        // The QPointer is tested again because the control may have been destroyed while the
        // dialog ran, leaving the raw pointer dangling.
        if (controle && m.Controle) {
            controle->hide();
            controle->setParent(parent);
            // Without a parent, because it had none or the parent is gone, the control would open
            // as a window of its own, so it stays hidden.
            controle->setVisible(parent ? visible : false);
        }
    };
    int resultat = 0;
    try {
        TRynMessageForm fiche(m.Texte, m.Titre, m.Genre, m.Boutons, controle, m.Delai);
        if (crochetFiche())
            crochetFiche()(fiche);
        // Not now (platform::MessageLoop::modalLoopAllowed): cancelled.
        resultat = platform::MessageLoop::modalLoopAllowed() ? fiche.exec() : mrCancel;
        // Must come before the form goes out of scope, since its destructor deletes the children
        // it still has.
        rendre();
    } catch (...) {
        rendre();
        throw;
    }
    return resultat;
}

} // namespace

// Shows the waiting messages, oldest first, and returns the answer to the last one, or mrCancel
// when none was shown.
int AfficherMessagesEnAttente()
{
    if (!fileMessages() || AffichageEnCours)
        return mrCancel;
    AffichageEnCours = true;
    int resultat = mrCancel;
    try {
        // Code run by a dialog can add messages or free the queue, so both are checked again at
        // each turn.
        while (fileMessages() && !fileMessages()->empty()) {
            const TypeMessageEnAttente m = fileMessages()->front();
            // The record goes whatever happens while it is shown, so that a
            // failure never leaves the queue stuck on it.
            fileMessages()->pop_front();
            resultat = afficherMessageEnAttente(m);
        }
    } catch (...) {
        // Left set, the flag would make each later call return mrCancel without showing anything.
        AffichageEnCours = false;
        throw;
    }
    AffichageEnCours = false;
    return resultat;
}

int AfficherMessageParDefaut(bool Interactif, const std::string& Texte, const std::string& Titre,
                             TypeGenreMessage Genre, TypeBoutonsMessage Boutons, QWidget* Controle, bool Immediat)
{
    if (!Interactif)
        return ReponseNonInteractive(Boutons);
    if (fileMessages()) {
        AjouterMessageEnAttente(Texte, Titre, Genre, Boutons, Controle, 0);
        // With Immediat, older waiting messages are shown first and the answer is that of the last
        // one shown. Otherwise, or when a dialog is already running, mrCancel comes back before
        // the user has answered.
        return Immediat ? AfficherMessagesEnAttente() : mrCancel;
    }
    // Widgets need a QApplication; without one, or with just a QCoreApplication, the message is
    // logged and answered as in the non-interactive case.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Journaliser(NiveauJournal::Avertissement, Titre.empty() ? Texte : Titre + " : " + Texte);
        return ReponseNonInteractive(Boutons);
    }
    QMessageBox::StandardButtons boutons;
    switch (TypeBoiteMessage(Boutons)) {
    case 3: boutons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case 4: boutons = QMessageBox::Yes | QMessageBox::No; break;
    case 5: boutons = QMessageBox::Retry | QMessageBox::Cancel; break;
    case 1: boutons = QMessageBox::Ok | QMessageBox::Cancel; break;
    default: boutons = QMessageBox::Ok; break;
    }
    if (!platform::MessageLoop::modalLoopAllowed())
        return mrCancel;
    QMessageBox boite(QMessageBox::NoIcon, TexteQt(Titre), TexteQt(avecSautsDeLigne(Texte)), boutons);
    switch (boite.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Retry: return mrRetry;
    default: return mrOk;
    }
}

void AfficherMessageAvecDelaiParDefaut(const std::string& Texte, const std::string& Titre, int Delai,
                                       TypeGenreMessage Genre, TypeBoutonsMessage Boutons, bool Immediat)
{
    if (!fileMessages()) {
        // Without the queue there is no window to close by itself: the log.
        Journaliser(NiveauJournal::Information, Titre.empty() ? Texte : Titre + " : " + Texte);
        return;
    }
    // A timed message never hosts a control, and its answer is not returned to the caller.
    AjouterMessageEnAttente(Texte, Titre, Genre, Boutons, nullptr, Delai);
    if (Immediat)
        AfficherMessagesEnAttente();
}
