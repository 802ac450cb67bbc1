/*
 * Shows a collection of display objects as a row of overlapping tabs, each able to open a menu of
 * its object's children. AttacherCollection() and ActualiserOnglets() build the tab list in the
 * reverse order of the collection, and DisposerOnglets() chooses long or short captions, then
 * sizes and places the tabs. Clicks go through Cliquer() and menu choices through CliquerMenu();
 * both activate an object and then refresh the control, allowing for tabs replaced meanwhile. One
 * hover timer, shared by the tabs of all controls, opens and closes the menus by polling the
 * cursor.
 */
#include "ui/controles/OLControleCollectionAffichage.h"

#include "platform/CodePage.h"
#include "ui/base/Horloge.h"
#include "ui/base/LiberationDifferee.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// While this is true, PeutActiverPage() refuses clicks and CliquerMenu() ignores choices. Being
// global, it holds for the tabs of all controls at once.
bool PlacementEnCours = false;

namespace {

TUTabTimer* minuterie = nullptr;

TUTabTimer* ObtenirMinuterie()
{
    if (minuterie == nullptr) {
        // Owned by the application, so it serves tabs of any control. The destroyed handler resets
        // the pointer, and a tab that outlives the timer then reads null rather than a dangling
        // address.
        minuterie = new TUTabTimer(QCoreApplication::instance());
        QObject::connect(minuterie, &QObject::destroyed, [] { minuterie = nullptr; });
    }
    return minuterie;
}

QString EnQString(const std::string& w1252) { return QString::fromStdString(platform::windows1252ToUtf8(w1252)); }

// A tab's menu counts the choices of it being carried out: each runs under
// the menu's own click (or key), which goes on using the menu once the
// choice returns. Such a menu is freed only once its last choice is over.
const char* const ChoixEnCoursMenuOnglet = "qzChoixEnCours";
const char* const ALibererMenuOnglet = "qzALiberer";

bool ChoixMenuOngletEnCours(const QMenu* menu) { return menu->property(ChoixEnCoursMenuOnglet).toInt() > 0; }

// Holds the count for the length of one choice. Two nested choices bring it to 2; the inner one's
// end leaves 1, and only the outer one's end reaches 0 and may free the menu. The QPointer covers
// a menu destroyed in between.
class ChoixMenuOnglet {
public:
    explicit ChoixMenuOnglet(QMenu* menu) : menu_(menu)
    {
        if (menu_)
            menu_->setProperty(ChoixEnCoursMenuOnglet, menu_->property(ChoixEnCoursMenuOnglet).toInt() + 1);
    }
    ~ChoixMenuOnglet()
    {
        if (!menu_)
            return;
        const int reste = menu_->property(ChoixEnCoursMenuOnglet).toInt() - 1;
        menu_->setProperty(ChoixEnCoursMenuOnglet, reste);
        // Posted from here, after whatever loop the choice ran: carried out
        // once the click that made the choice has returned.
        if (reste == 0 && menu_->property(ALibererMenuOnglet).toBool())
            menu_->deleteLater();
    }
    ChoixMenuOnglet(const ChoixMenuOnglet&) = delete;
    ChoixMenuOnglet& operator=(const ChoixMenuOnglet&) = delete;

private:
    QPointer<QMenu> menu_;
};

// The menu of a tab that goes: freed now, or left to its choice in
// progress, no longer a child of the tab.
void LibererMenuOnglet(QMenu* menu)
{
    if (!ChoixMenuOngletEnCours(menu)) {
        delete menu;
        return;
    }
    // Has to happen before the tab's QWidget destructor, which deletes the children it still has;
    // the body of ~TGraphicTab() runs early enough.
    menu->setParent(nullptr);
    menu->setProperty(ALibererMenuOnglet, true);
}

// Empties a closed menu for its next opening: its items and the submenus
// of the last one.
void ViderMenuOnglet(QMenu* menu)
{
    // QMenu::clear() removes the actions but leaves submenus alive as children, so they would pile
    // up at each opening. Direct children suffice: deeper submenus are deleted with their own
    // parent, and listing them too would delete them twice.
    const QList<QMenu*> sousMenus = menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menu->clear();
    for (QMenu* sousMenu : sousMenus)
        delete sousMenu;
}

} // namespace

// Null until a tab has needed the timer. Code that merely stops or detaches it calls this, so that
// cleaning up does not create one.
TUTabTimer* MinuterieOnglet() { return minuterie; }

// ---------------------------------------------------------------------------
// The control

TOLControleCollectionAffichage::TOLControleCollectionAffichage(QWidget* proprietaire) : QWidget(proprietaire)
{
    Police.Police = QFont(QStringLiteral("Arial"), 9);
    setFont(Police.Police);
    resize(width(), static_cast<int>(hauteurOnglet_) + 3);
    Chevauchement = 5;
    // Fixes the control's height at 23: 20 for the tabs and 3 left free above them, where the tab
    // constructor puts their top edge.
    SetHauteurOnglet(20);
    MargeTexte = 10;
    RayonCourbure = 13;
    CocheSurMenuObjetCourant = false;
    // The other fonts start as copies of Police, so it must be complete by now. The colours are
    // set after the copies, which would otherwise overwrite them.
    PoliceCourant = Police;
    PoliceCourant.Police.setBold(true);
    PoliceInactif = Police;
    PoliceInactif.Police.setBold(PoliceCourant.Police.bold());
    PoliceSurvol = Police;
    PoliceSurvol.Police.setBold(true);
    TOLControleCollectionAffichage::InitialiserCouleursPolices();
    CouleurNonSelectionne = 0xC0C0C0;
}

TOLControleCollectionAffichage::~TOLControleCollectionAffichage()
{
    // The tabs are also child widgets. Deleting them here, rather than leaving them to ~QWidget,
    // means the control's members still exist while the tab destructors run.
    for (TGraphicTab* onglet : listeOnglets_)
        delete onglet;
    listeOnglets_.clear();
}

void TOLControleCollectionAffichage::InitialiserCouleursPolices()
{
    Police.Couleur = 0;
    PoliceCourant.Couleur = 0;
    PoliceInactif.Couleur = 0x808080;
    PoliceSurvol.Couleur = 0xFFFFFF;
}

void TOLControleCollectionAffichage::SetHauteurOnglet(unsigned valeur)
{
    hauteurOnglet_ = valeur;
    setFixedHeight(static_cast<int>(valeur) + 3);
}

TGraphicTab* TOLControleCollectionAffichage::CreerOnglet(TObjetAffichage* objet) { return new TGraphicTab(this, objet); }

TGraphicTab* TOLControleCollectionAffichage::OngletDe(const TObjetAffichage* objet) const
{
    // Compares addresses. No tab holds a null object, its constructor having read from it, so a
    // null argument such as an absent Courant() gives null.
    for (TGraphicTab* onglet : listeOnglets_)
        if (onglet->Objet() == objet)
            return onglet;
    return nullptr;
}

void TOLControleCollectionAffichage::SupprimerOnglets()
{
    // The list is emptied before the first tab is retired, so EnPlace() is already false for each
    // of them if closing a menu runs other code.
    const auto onglets = std::move(listeOnglets_);
    listeOnglets_.clear();
    for (TGraphicTab* onglet : onglets)
        RetirerOnglet(onglet);
}

void TOLControleCollectionAffichage::RetirerOnglet(TGraphicTab* onglet)
{
    // Its click or its menu's choice may be under way, waiting in a loop
    // (a message, a dialog) in which the change that removes it came.
    onglet->Retirer();
    LibererApresGestionnaires(onglet);
}

void TOLControleCollectionAffichage::AttacherCollection(TCollectionAffichage* collection)
{
    collection_ = collection;
    if (TUTabTimer* m = MinuterieOnglet())
        m->stop();
    if (!listeOnglets_.empty())
        SupprimerOnglets();
    if (collection == nullptr)
        return;

    const TObjetAffichage* courant = collection->Courant();
    // An enabled control wants a current object that is visible and active. Failing that, the
    // first visible one met takes its place; as the loop runs downwards, that is the last visible
    // object of the collection.
    bool courantRequis = isEnabled() && (courant == nullptr || !(courant->Visible && courant->Actif));
    TGraphicTab* ongletCourant = nullptr;
    for (int i = collection->Nombre() - 1; i >= 0; --i) {
        TObjetAffichage* objet = collection->Objet(i);
        if (!objet->Visible)
            continue;
        TGraphicTab* onglet = CreerOnglet(objet);
        listeOnglets_.push_back(onglet);
        if (courantRequis) {
            collection->FixerCourant(objet);
            courantRequis = false;
        }
        // Asked after FixerCourant(), so that an object made current just above is recognised.
        if (ongletCourant == nullptr && objet->EstCourant())
            ongletCourant = onglet;
    }
    DisposerOnglets();
    // Attaching places the display buttons at once.
    if (ongletCourant != nullptr)
        PageActivee(ongletCourant, false);
}

void TOLControleCollectionAffichage::ActualiserOnglets(bool courantSeulement)
{
    if (collection_ == nullptr)
        return;
    if (!courantSeulement) {
        // OngletDe() searches the old list during this loop, which is why the list is replaced
        // only afterwards. With tabs for A, B and C, if B is now hidden and a visible D follows C,
        // gardes becomes D, C, A and B's tab is retired below.
        std::vector<TGraphicTab*> gardes;
        for (int i = collection_->Nombre() - 1; i >= 0; --i) {
            TObjetAffichage* objet = collection_->Objet(i);
            if (TGraphicTab* onglet = OngletDe(objet)) {
                if (!objet->Visible)
                    continue;
                gardes.push_back(onglet);
                onglet->setEnabled(objet->Actif);
            } else if (objet->Visible) {
                gardes.push_back(CreerOnglet(objet));
            }
        }
        std::vector<TGraphicTab*> anciens = std::move(listeOnglets_);
        // The new list is in place before old tabs are retired, so a click waiting in one of them
        // finds EnPlace() false.
        listeOnglets_ = std::move(gardes);
        for (TGraphicTab* onglet : anciens)
            if (std::find(listeOnglets_.begin(), listeOnglets_.end(), onglet) == listeOnglets_.end())
                RetirerOnglet(onglet);
    }
    if (TGraphicTab* onglet = OngletDe(collection_->Courant())) {
        onglet->raise();
        DisposerOnglets();
        PageActivee(onglet, true);
    }
    // Needed when there is no current tab, and also after PageActivee(), whose handler may have
    // changed what the layout depends on.
    DisposerOnglets();
}

void TOLControleCollectionAffichage::DisposerOnglets()
{
    // Mode 0 is the long caption, mode 1 the short one. Starting from 1 means the short captions
    // are used even when they do not fit either.
    std::uint8_t choisi = 1;
    for (int mode = 0; mode <= 1; ++mode) {
        // Starts with the margin of 8. Three tabs of 100 overlapping by 5 need 8 + 100 + 95 + 95 =
        // 298: a control 300 wide keeps the long captions, one of exactly 298 tries the short
        // ones.
        int total = 8;
        bool premier = true;
        for (TGraphicTab* onglet : listeOnglets_) {
            total += onglet->LargeurPourMode(mode) - (premier ? 0 : static_cast<int>(Chevauchement));
            premier = false;
        }
        if (total < width()) {
            choisi = static_cast<std::uint8_t>(mode);
            break;
        }
    }
    const bool change = choisi != modeLibelle_;
    // Must be stored before the loops below, where MettreAJourLibelle() reads it to choose the
    // text and width of each tab.
    modeLibelle_ = choisi;

    const int ecart = static_cast<int>(Chevauchement);
    if (Alignement == taLeftJustify) {
        // The list is walked backwards to put the collection's first object on the left. Three
        // tabs of 100 with an overlap of 5 land at 8, 103 and 198.
        int x = 8;
        bool premier = true;
        for (auto it = listeOnglets_.rbegin(); it != listeOnglets_.rend(); ++it) {
            (*it)->MettreAJourLibelle();
            if (!premier)
                x -= ecart;
            premier = false;
            (*it)->move(x, (*it)->y());
            x += (*it)->width();
        }
    } else {
        // Here the row is built from the right edge, in list order, so the first object still ends
        // up leftmost. In a width of 300, three tabs of 100 land at 192, 97 and 2.
        int x = width() - 8;
        bool premier = true;
        for (TGraphicTab* onglet : listeOnglets_) {
            onglet->MettreAJourLibelle();
            x -= onglet->width();
            if (!premier)
                x += ecart;
            premier = false;
            onglet->move(x, onglet->y());
        }
    }
    OrdonnerOnglets();
    // Reported last, once the tabs stand in their new places.
    if (change)
        ModeLibelleChange();
}

void TOLControleCollectionAffichage::OrdonnerOnglets()
{
    // The list begins with the rightmost tab, so each tab raised later covers the edge of its
    // right-hand neighbour. The current tab is raised after the others and lies over both its
    // neighbours.
    for (TGraphicTab* onglet : listeOnglets_)
        onglet->raise();
    if (collection_ != nullptr)
        if (TGraphicTab* onglet = OngletDe(collection_->Courant()))
            onglet->raise();
}

bool TOLControleCollectionAffichage::PeutActiverPage(TGraphicTab* onglet)
{
    if (PlacementEnCours)
        return false;
    if (!OnQueryPageActivate)
        return true;
    // Activation goes ahead unless the handler clears this flag.
    bool activer = true;
    OnQueryPageActivate(this, onglet->Objet(), activer);
    return activer;
}

void TOLControleCollectionAffichage::PageActivee(TGraphicTab* onglet, bool)
{
    if (OnPageActivate)
        OnPageActivate(this, onglet->Objet());
}

void TOLControleCollectionAffichage::EnabledChange()
{
    for (TGraphicTab* onglet : listeOnglets_)
        onglet->setEnabled(isEnabled() && onglet->Objet()->Actif);
    // A disabled control has no current object. This comes before the layout, whose fonts and
    // widths depend on which tab is current. Enabling the control again does not choose one here.
    if (!isEnabled() && collection_ != nullptr)
        collection_->FixerCourant(nullptr);
    DisposerOnglets();
    update();
}

void TOLControleCollectionAffichage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        EnabledChange();
}

void TOLControleCollectionAffichage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The choice between long and short captions depends on the width, so a resize repeats the
    // whole layout.
    DisposerOnglets();
}

void TOLControleCollectionAffichage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(Couleur));
}

// ---------------------------------------------------------------------------
// Tabs

TGraphicTab::TGraphicTab(TOLControleCollectionAffichage* controle, TObjetAffichage* objet)
    : QWidget(controle), controle_(controle), objet_(objet)
{
    setMouseTracking(false);
    // The tab keeps its object's hint (Bulle) but shows none.
    MettreAJourLibelle(EnQString(objet->Libelle));
    // A disabled tab has a different font, hence the second ChoisirPolice() further down.
    setEnabled(objet->Actif);
    resize(width(), static_cast<int>(controle->HauteurOnglet()));
    move(x(), 3);
    ChoisirPolice();
    // Qt leaves a child hidden when it is created after its parent was shown, as happens when tabs
    // are rebuilt.
    show();
}

void TGraphicTab::Retirer()
{
    // Off the hover timer and its menu closed, as the tab leaves the screen.
    if (TUTabTimer* m = MinuterieOnglet(); m && m->Onglet == this) {
        // Detached before the menu closes: closing leads to MenuFerme(), which would otherwise
        // still find this tab and might call Quitter() on it.
        m->Onglet = nullptr;
        m->stop();
    }
    if (QMenu* menu = menu_; menu && menu->isVisible())
        menu->close();
    presse_ = false;
    survole_ = false;
}

// False once the list has dropped this tab, even if its object has since been given a new one.
// Code coming back from a handler or a message tests it before going on.
bool TGraphicTab::EnPlace() const { return controle_->OngletDe(objet_) == this; }

TGraphicTab::~TGraphicTab()
{
    // An open menu of this tab closes (as any menu closing); the menu goes
    // with the tab, or after the choice of it in progress.
    if (TUTabTimer* m = MinuterieOnglet(); m && m->Onglet == this)
        m->Onglet = nullptr;
    if (QMenu* menu = menu_) {
        if (menu->isVisible())
            menu->close();
        LibererMenuOnglet(menu);
    }
}

QString TGraphicTab::LibellePourMode(int mode) const
{
    // An object without a short caption keeps its long one, so its tab is not left blank.
    if (mode == 1 && !objet_->LibelleCourt.empty())
        return EnQString(objet_->LibelleCourt);
    return EnQString(objet_->Libelle);
}

void TGraphicTab::MettreAJourLibelle(const std::optional<QString>& texte)
{
    // A given text replaces only what is painted; the width still comes from the object's caption
    // for the current mode. The font is chosen first because that width is measured with it.
    texte_ = texte ? *texte : LibellePourMode(controle_->ModeLibelle());
    ChoisirPolice();
    resize(std::max(LargeurPourMode(controle_->ModeLibelle()), 40), height());
}

int TGraphicTab::LargeurTexte(const QString& texte) const
{
    // A tab other than the current one writes its caption in the hover font
    // while the mouse is over it, without being resized: it is sized for
    // the wider of both.
    int largeur = QFontMetrics(font()).horizontalAdvance(texte);
    if (!objet_->EstCourant())
        largeur = std::max(largeur, QFontMetrics(controle_->PoliceSurvol.Police).horizontalAdvance(texte));
    // With the default margin of 10 and radius of 13, a text 60 wide, or 66 in the hover font,
    // gives 66 + 10 + 13 = 89. A text of 12 would give 35 and is raised to 40.
    const int l = largeur + static_cast<int>(controle_->MargeTexte) + static_cast<int>(controle_->RayonCourbure);
    return std::max(l, 40);
}

int TGraphicTab::LargeurPourMode(int mode) { return LargeurTexte(LibellePourMode(mode)); }

void TGraphicTab::ChoisirPolice()
{
    TPoliceSkin police;
    // Being current comes before being hovered. A disabled tab keeps its present family and size
    // without any emphasis, and takes only the colour from PoliceInactif.
    if (isEnabled()) {
        if (objet_->EstCourant())
            police = controle_->PoliceCourant;
        else if (survole_)
            police = controle_->PoliceSurvol;
        else
            police = controle_->Police;
    } else {
        police.Police = font();
        police.Police.setBold(false);
        police.Police.setItalic(false);
        police.Police.setUnderline(false);
        police.Police.setStrikeOut(false);
        police.Couleur = controle_->PoliceInactif.Couleur;
    }
    // Painting calls this too: only a change touches the widget.
    if (font() != police.Police)
        setFont(police.Police);
    // Setting a palette asks for a repaint, so doing it unconditionally from paintEvent() would
    // keep the tab repainting itself.
    if (palette().color(QPalette::WindowText) != VersQColor(police.Couleur)) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, VersQColor(police.Couleur));
        setPalette(palette);
    }
}

bool TGraphicTab::EstCourantActif() const { return objet_->EstCourant() && isEnabled(); }

QRegion TGraphicTab::RegionOnglet() const
{
    const int r = static_cast<int>(controle_->RayonCourbure);
    const int w = width();
    const int h = height();
    // A rectangle plus an ellipse twice the tab's height, of which only the upper half falls
    // inside, rounds the top right corner. For w = 100, h = 20 and r = 13 the rectangle ends at 87
    // and the ellipse spans 74 to 100.
    return QRegion(0, 0, w - r, h) + QRegion(w - 2 * r, 0, 2 * r, 2 * h, QRegion::Ellipse);
}

TColor TGraphicTab::CouleurSurvol() const { return objet_->CouleurActive(); }

QPoint TGraphicTab::PositionTexte() const
{
    return {static_cast<int>(controle_->MargeTexte), height() / 2 - QFontMetrics(font()).height() / 2};
}

QPoint TGraphicTab::PositionMenu() const { return mapToGlobal(QPoint(0, height())); }

bool TGraphicTab::DansZoneMenu(const QPoint&) const { return false; }

// The flag tells whether the point is already in the tab's coordinates; the timer passes false
// with the global cursor position.
bool TGraphicTab::DansZoneSensible(const QPoint& point, bool enCoordonneesClient) const
{
    return RegionOnglet().contains(enCoordonneesClient ? point : mapFromGlobal(point));
}

void TGraphicTab::paintEvent(QPaintEvent*)
{
    region_ = RegionOnglet();
    TColor fond;
    // A disabled tab takes the unselected colour even if its object is current.
    if (!isEnabled() || (!objet_->EstCourant() && !survole_))
        fond = controle_->CouleurNonSelectionne;
    else if (objet_->EstCourant())
        fond = objet_->CouleurActive();
    else
        fond = CouleurSurvol();
    QPainter p(this);
    TOptionFaceContour face;
    face.initFrom(this);
    face.Region = region_;
    face.Fond = VersQColor(fond);
    StyleOL(this).drawPrimitive(TOLStyle::PE_FaceContour, &face, &p, this);
    // Entrer() and Quitter() change the hover state and merely ask for a repaint, so the matching
    // font and colour are picked here, before the painter uses them.
    ChoisirPolice();
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QPoint position = PositionTexte();
    p.drawText(position.x(), position.y() + QFontMetrics(font()).ascent(), texte_);
}

void TGraphicTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && RegionOnglet().contains(event->position().toPoint()))
        presse_ = true;
    QWidget::mousePressEvent(event);
}

void TGraphicTab::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && presse_) {
        // Cleared before the click, which may run a loop of its own: the hover timer does nothing
        // for a tab that is still pressed.
        presse_ = false;
        if (rect().contains(event->position().toPoint()))
            Cliquer();
    }
    QWidget::mouseReleaseEvent(event);
}

void TGraphicTab::Cliquer()
{
    if (!isEnabled() || objet_->EstCourant())
        return;
    // The question and the activation may show a message or a dialog with
    // its own loop, in which a change of state may rebuild the tabs: a tab
    // taken off meanwhile leaves the screen to that rebuild.
    QPointer<TGraphicTab> moi(this);
    // The click ends the hover first: the tab's menu neither stays nor
    // opens over what the click asks in a loop of its own (the unlock
    // dialog), nor once that is closed.
    if (TUTabTimer* m = MinuterieOnglet()) {
        m->stop();
        // Detached before the menu closes, so that MenuFerme() does not call Quitter() on this tab
        // in the middle of its click.
        m->Onglet = nullptr;
        m->Attente = 0;
        if (m->MenuOuvert())
            m->Menu->close();
    }
    // Stops if the activation was refused, or if the handler led to this tab being deleted or
    // replaced. moi is tested before EnPlace(), which reads the tab's members.
    if (!controle_->PeutActiverPage(this) || !moi || !EnPlace())
        return;
    const bool accepte = objet_->Activer(false, true);
    if (!moi || !EnPlace())
        return;
    raise();
    if (accepte) {
        controle_->DisposerOnglets();
        controle_->PageActivee(this, true);
    }
}

void TGraphicTab::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    Entrer();
}

void TGraphicTab::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Quitter();
}

void TGraphicTab::Entrer()
{
    if (!isEnabled())
        return;
    // A tab can still be marked as hovered because Quitter() does nothing while a menu is open.
    // The timer's tab is checked separately, as it may belong to another control.
    for (TGraphicTab* autre : controle_->ListeOnglets())
        if (autre != this && autre->survole_)
            autre->Quitter();
    TUTabTimer* m = ObtenirMinuterie();
    if (m->Onglet && m->Onglet != this && m->Onglet->survole_)
        m->Onglet->Quitter();
    survole_ = true;
    if (controle_->OnPageEnter)
        controle_->OnPageEnter(controle_, objet_);
    update();
    // The timer is armed after the OnPageEnter handler, so time spent there does not count towards
    // opening the menu.
    m = ObtenirMinuterie();
    m->Attente = 0;
    m->start();
    m->Onglet = this;
}

void TGraphicTab::Quitter()
{
    if (!isEnabled())
        return;
    TUTabTimer* m = MinuterieOnglet();
    // An open menu draws the mouse off its tab, so the tab stays hovered until MenuFerme() settles
    // it.
    if (m == nullptr || m->MenuOuvert())
        return;
    m->stop();
    m->Onglet = nullptr;
    m->Attente = 0;
    survole_ = false;
    if (controle_->OnPageLeave)
        controle_->OnPageLeave(controle_, objet_);
    update();
}

void TGraphicTab::contextMenuEvent(QContextMenuEvent* event)
{
    if (OuvrirMenu(event->pos()))
        event->accept();
    else
        event->ignore();
}

bool TGraphicTab::OuvrirMenu(const QPoint& point)
{
    if (!DansZoneSensible(point, true))
        return false;
    // The QMenu is created once and kept, but refilled at each opening, so it shows the object's
    // children as they are now. False is returned only for a point outside the tab's shape; an
    // empty menu or a choice in progress still counts as handled.
    TUTabTimer* m = ObtenirMinuterie();
    if (!menu_) {
        QMenu* menu = CreerMenu();
        menu_ = menu;
        QObject::connect(menu, &QMenu::aboutToHide, this, [menu] {
            if (TUTabTimer* minuterie = MinuterieOnglet(); minuterie && minuterie->Menu == menu)
                minuterie->MenuFerme();
        });
    } else if (ChoixMenuOngletEnCours(menu_)) {
        // A choice of it is still being carried out (under a message's
        // loop): its items stay as they are until it is over.
        return true;
    } else if (menu_->isVisible()) {
        menu_->close();
    }
    QMenu* menu = menu_;
    ViderMenuOnglet(menu);
    RemplirMenu(menu, objet_->Enfants());
    // Set after any earlier showing was closed, since closing resets it, and before popup(), so
    // that the aboutToHide handler recognises this menu as the timer's.
    m->Menu = menu;
    if (menu->actions().isEmpty()) {
        // Nothing to show: as a menu closed at once.
        m->Menu = nullptr;
        m->MenuFerme();
        return true;
    }
    menu->popup(PositionMenu());
    return true;
}

QMenu* TGraphicTab::Menu() const { return menu_; }

QMenu* TGraphicTab::CreerMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromStdString(objet_->Nom));
    return menu;
}

void TGraphicTab::RemplirMenu(QMenu* menu, TCollectionAffichage* collection)
{
    if (collection == nullptr)
        return;
    for (int i = 0; i < collection->Nombre(); ++i) {
        TObjetAffichage* objet = collection->Objet(i);
        if (!objet->Visible)
            continue;
        QString libelle = EnQString(objet->Libelle);
        if (libelle.isEmpty())
            libelle = EnQString(objet->Nom + " Oubli de la description !");
        QIcon icone;
        if (const QImage* image = objet->Image(); image != nullptr && !image->isNull())
            icone = QIcon(QPixmap::fromImage(*image));
        TCollectionAffichage* enfants = objet->Enfants();
        // Only an object with at least one visible child becomes a submenu, and it is then not a
        // choice itself, as nothing is connected to it. One whose children are hidden becomes an
        // ordinary choice.
        if (enfants != nullptr && enfants->NombreVisibles() > 0) {
            QMenu* sousMenu = menu->addMenu(icone, libelle);
            sousMenu->menuAction()->setData(QVariant::fromValue(static_cast<void*>(objet)));
            if (controle_->CocheSurMenuObjetCourant) {
                sousMenu->menuAction()->setCheckable(true);
                sousMenu->menuAction()->setChecked(objet->EstCourant());
            }
            RemplirMenu(sousMenu, enfants);
        } else {
            QAction* action = menu->addAction(icone, libelle);
            action->setData(QVariant::fromValue(static_cast<void*>(objet)));
            if (controle_->CocheSurMenuObjetCourant) {
                action->setCheckable(true);
                action->setChecked(objet->EstCourant());
            }
            // With the tab as context object, Qt drops the connection when the tab is destroyed,
            // so the captured this is not used afterwards.
            QObject::connect(action, &QAction::triggered, this, [this, objet] { CliquerMenu(objet); });
        }
    }
}

void TGraphicTab::CliquerMenu(TObjetAffichage* objet)
{
    if (PlacementEnCours)
        return;
    // The activation may show a message with its own loop, in which the
    // tabs may change and this one go: the menu outlives the choice.
    ChoixMenuOnglet choix(menu_);
    QPointer<TGraphicTab> moi(this);
    // The tests run left to right: after the activation, moi must be checked before EnPlace()
    // touches the tab. The refresh passes true because the set of tabs stays the same and only the
    // current one changes.
    if (objet->Activer(true, true) && moi && EnPlace())
        controle_->ActualiserOnglets(true);
}

// ---------------------------------------------------------------------------
// Hover timer

TUTabTimer::TUTabTimer(QObject* parent) : QTimer(parent)
{
    setInterval(100);
    connect(this, &QTimer::timeout, this, &TUTabTimer::SurMinuterieOnglet);
}

bool TUTabTimer::MenuOuvert() const { return Menu && Menu->isVisible(); }

void TUTabTimer::SurMinuterieOnglet()
{
    if (!Onglet) {
        stop();
        return;
    }
    // Nothing opens or closes while the mouse button is held on the tab.
    if (Onglet->Presse())
        return;
    const QPoint p = QCursor::pos();
    if (MenuOuvert()) {
        TOLControleCollectionAffichage* controle = Onglet->Controle();
        const bool surControle = controle->rect().contains(controle->mapFromGlobal(p));
        if (surControle && (Onglet->DansZoneSensible(p, false) || Onglet->DansZoneMenu(p)))
            return;
        // Submenus are top-level windows of their own, so the cursor may rest on any visible menu
        // without closing this one.
        for (QWidget* fenetre : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(fenetre) && fenetre->isVisible() && fenetre->geometry().contains(p))
                return;
        // Closing emits aboutToHide, which calls MenuFerme(); the hover is ended there.
        Menu->close();
        return;
    }
    if (Onglet->DansZoneSensible(p, false)) {
        const std::int64_t maintenant = HorlogeUI::Maintenant();
        bool ouvrir = false;
        // Shortly after one menu has closed, the next tab opens its own at the first tick.
        // Otherwise Attente has to build up: with a Delai of 300 and ticks of 100, three ticks
        // reach 300 and the fourth opens the menu.
        if (DerniereFermeture && maintenant - *DerniereFermeture < Delai)
            ouvrir = true;
        else if (Attente >= Delai)
            ouvrir = true;
        else
            Attente += interval();
        if (ouvrir)
            Onglet->OuvrirMenu(Onglet->mapFromGlobal(p));
        return;
    }
    Onglet->Quitter();
}

void TUTabTimer::MenuFerme()
{
    // Cleared before Quitter(), which would return at once if it still saw an open menu.
    Menu = nullptr;
    if (Onglet && !Onglet->DansZoneSensible(QCursor::pos(), false))
        Onglet->Quitter();
    // Even with the cursor still on the tab, the timer is stopped and detached, so a menu just
    // closed does not reopen by itself; the next Entrer() starts it again.
    Onglet = nullptr;
    stop();
    DerniereFermeture = HorlogeUI::Maintenant();
}
