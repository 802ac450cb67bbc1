/*
 * Shows the tabs of a work group and, inside the current tab to the right of its caption, one
 * picture button per visible display. Activating a tab hides the old buttons, reports the tab's
 * current display, then builds new buttons and places them at once or one per timer tick. The
 * buttons are children of the control, not of the tab, so the tab's painting, the panel's painting
 * and the button positions must keep the same offsets. The global PlacementEnCours stays set
 * during a placement, and TerminerPlacement or ArreterAnimation must release it.
 */
#include "ui/controles/OLControleOngletsEtAffichages.h"

#include "platform/CodePage.h"
#include "ui/base/LiberationDifferee.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {
namespace olcontroleongletsetaffichages {

// QString::fromStdString reads its bytes as UTF-8, so Windows-1252 text has to be recoded first: a
// lone 0xE9 (e acute) is not valid UTF-8.
QString EnQString(const std::string& w1252) { return QString::fromStdString(platform::windows1252ToUtf8(w1252)); }

} // namespace olcontroleongletsetaffichages
} // namespace

// Rectangle with a rounded right end: the last a columns come from an ellipse 2a wide and b taller
// than r. With r 15 high and a = b = 10, the ellipse is 20 by 25 and runs 10 pixels below r; when
// r ends at the widget's bottom, that part is clipped and only the top right corner looks round.
QRegion RegionBandeau(const QRect& r, int a, int b)
{
    const int droite = r.x() + r.width();
    return QRegion(r.x(), r.y(), r.width() - a, r.height()) +
           QRegion(QRect(droite - 2 * a, r.y(), 2 * a, r.height() + b), QRegion::Ellipse);
}

// ---------------------------------------------------------------------------
// Display buttons

// ---------------------------------------------------------------------------
// Tabs of the work group

int TGraphicOnglet::NombreAffichagesVisibles() const
{
    const TAffichages* affichages = Onglet()->Affichages();
    return affichages ? affichages->NombreVisibles() : 0;
}

// A disabled control has no current tab in this sense: its tabs take the width and the small
// squares of the others, in keeping with PlacerBoutons, which shows no button then.
bool TGraphicOnglet::Courant() const { return Objet()->EstCourant() && Controle()->isEnabled(); }

int TGraphicOnglet::LargeurPourMode(int mode)
{
    const int base = TGraphicTab::LargeurPourMode(mode);
    const int n = NombreAffichagesVisibles();
    // Room for the buttons: 18 for each and 10 around each, as PlacerBouton spaces them. Three
    // displays add 54 + 40 = 94 pixels. A button image wider than 18 would need this figure
    // changed too.
    if (Courant())
        return n > 0 ? base + 18 * n + 10 * (n + 1) : base;
    const int m = static_cast<int>(Controle()->MargeTexte);
    const int r = static_cast<int>(Controle()->RayonCourbure);
    // Room for the squares drawn by paintEvent, one every 7 pixels. With a margin of 6, a radius
    // of 5 and five displays: 12 + 35 - 2 + 5 = 50, used only if the caption needs less.
    return std::max(base, 2 * m + 7 * n - 2 + r);
}

QRegion TGraphicOnglet::RegionOnglet() const
{
    const int r = static_cast<int>(Controle()->RayonCourbure);
    const int w = width();
    const int h = height();
    // Only the top right corner is rounded. For a tab 60 by 21 and a radius of 5: a rectangle up
    // to x = 55, a circle of 10 in the corner, then the strip below the circle's centre, from y =
    // 5 down.
    QRegion region = QRegion(0, 0, w - r, h) + QRegion(w - 2 * r, 0, 2 * r, 2 * r, QRegion::Ellipse);
    if (r < h)
        region += QRegion(w - r, r, r, h - r);
    return region;
}

TColor TGraphicOnglet::CouleurSurvol() const { return Controle()->CouleurNonSelectionne; }

QPoint TGraphicOnglet::PositionTexte() const
{
    // With visible displays, the caption is centred in the height less the 7 pixels of the
    // squares, then lowered by 1, or by 2 on the current tab. For a height of 21 and a font of 13:
    // 7 - 6 + 1 = 2, or 3 when current; without displays, 10 - 6 = 4.
    const int a = NombreAffichagesVisibles() > 0 ? 1 : 0;
    const int y = (height() - 7 * a) / 2 - QFontMetrics(font()).height() / 2 + (Courant() ? 2 * a : a);
    return {static_cast<int>(Controle()->MargeTexte), y};
}

QPoint TGraphicOnglet::PositionMenu() const { return mapToGlobal(QPoint(0, height() + 5)); }

bool TGraphicOnglet::DansZoneMenu(const QPoint& pointEcran) const
{
    // These 5 rows fill exactly the gap PositionMenu leaves between tab and menu; change both
    // together.
    return QRect(mapToGlobal(QPoint(0, height())), QSize(width(), 5)).contains(pointEcran);
}

bool TGraphicOnglet::DansZoneSensible(const QPoint& point, bool enCoordonneesClient) const
{
    // On the current tab only the caption part is sensitive, since the rest of its width holds the
    // display buttons.
    if (!Courant())
        return TGraphicTab::DansZoneSensible(point, enCoordonneesClient);
    const QPoint p = enCoordonneesClient ? point : mapFromGlobal(point);
    return QRect(0, 0, LargeurTexte(Texte()), height()).contains(p);
}

void TGraphicOnglet::paintEvent(QPaintEvent* event)
{
    TGraphicTab::paintEvent(event);
    const TGroupeDeTravail* groupe = Onglet()->Groupe();
    if (groupe == nullptr)
        return;
    const QPalette s = PaletteJeuCouleurs(groupe->JeuxCouleurs());
    // Holds because CreerOnglet of this control is what makes these tabs; a tab of this class
    // under another control would break the cast.
    auto* controle = static_cast<TOLControleOngletsEtAffichages*>(Controle());
    QPainter p(this);
    const int h = height();
    if (Courant()) {
        if (controle->BoutonsCaches())
            return;
        if (!Objet()->Actif)
            p.fillRect(0, 0, 2, h, s.color(QPalette::Shadow));
        if (const TOLFlatBoutonImageOptim* b = controle->BoutonEnfonce()) {
            // Tab and button share the same parent, so subtracting the tab's position gives tab
            // coordinates. The 4 pixels on each side match InvaliderBande and the panel's
            // paintEvent.
            const int gauche = b->x() - x() - 4;
            const int haut = b->y() - y() - 2;
            p.fillRect(QRect(gauche, haut, b->width() + 8, h - haut), s.color(QPalette::Window));
        }
        return;
    }
    const int n = NombreAffichagesVisibles();
    const int m = static_cast<int>(Controle()->MargeTexte);
    const QColor carre = s.color(Objet()->Actif ? QPalette::Shadow : QPalette::Light);
    for (int k = 0; k < n; ++k)
        p.fillRect(m + 2 + 7 * k, h - 7, 5, 5, carre);
    if (Objet()->IndiceVisible() > 0) {
        const TCollectionAffichage* collection = Objet()->Collection();
        const TObjetAffichage* voisin = nullptr;
        // Looks for the nearest visible object before this one, skipping hidden ones. The
        // separator on the left edge is left out when that neighbour is current and active.
        for (int i = Objet()->Indice() - 1; i >= 0 && voisin == nullptr; --i)
            if (collection->Objet(i)->Visible)
                voisin = collection->Objet(i);
        if (!(voisin != nullptr && voisin->EstCourant() && voisin->Actif))
            p.fillRect(0, 0, 2, h, s.color(QPalette::Shadow));
    }
}

// ---------------------------------------------------------------------------
// The control

TOLControleOngletsEtAffichages::TOLControleOngletsEtAffichages(QWidget* proprietaire)
    : TOLControleCollectionAffichage(proprietaire)
{
    Chevauchement = 0;
    SetHauteurOnglet(21);
    MargeTexte = 6;
    RayonCourbure = 5;
    setFixedHeight(height() + 15);
    TOLControleOngletsEtAffichages::InitialiserCouleursPolices();
    animation_.setInterval(10);
    connect(&animation_, &QTimer::timeout, this, [this] {
        // One button is placed per tick. The tab may have been freed or taken off, or the buttons
        // removed, since the last tick, so all three are checked before indexing.
        if (!ongletAnime_ || !ongletAnime_->EnPlace() || prochainBouton_ >= boutons_.size()) {
            TerminerPlacement();
            return;
        }
        PlacerBouton(ongletAnime_, prochainBouton_++, prochainX_);
        // The index has already moved on, hence the - 1; repainting at once makes each button
        // appear at its own tick.
        boutons_[prochainBouton_ - 1]->repaint();
        if (prochainBouton_ >= boutons_.size())
            TerminerPlacement();
    });
}

TOLControleOngletsEtAffichages::~TOLControleOngletsEtAffichages()
{
    // Stopping first releases PlacementEnCours, which is shared by all the controls: left set, it
    // would block their activations after this one is gone.
    ArreterAnimation();
    // The buttons belong both to boutons_ and to their Qt parent; deleting them here takes them
    // off the parent, so QWidget does not delete them again.
    boutons_.clear();
}

void TOLControleOngletsEtAffichages::InitialiserCouleursPolices()
{
    Police.Couleur = 0;
    PoliceCourant.Couleur = 0xFFFFFF;
    PoliceInactif.Couleur = 0x808080;
    PoliceSurvol.Couleur = 0;
}

TGraphicTab* TOLControleOngletsEtAffichages::CreerOnglet(TObjetAffichage* objet)
{
    return new TGraphicOnglet(this, objet);
}

void TOLControleOngletsEtAffichages::SetHauteurOnglet(unsigned valeur)
{
    TOLControleCollectionAffichage::SetHauteurOnglet(valeur);
    // The extra 15 pixels are the band that paintEvent draws under the tabs.
    setFixedHeight(height() + 15);
}

void TOLControleOngletsEtAffichages::AttacherOnglets(TOnglets* onglets)
{
    groupe_ = onglets ? dynamic_cast<TGroupeDeTravail*>(onglets->Proprietaire()) : nullptr;
    // The scheme's colours are set before the collection is attached. Without a group, the colours
    // already in use stay and paintEvent draws no band.
    if (groupe_ != nullptr) {
        const TJeuxCouleurs jeu = groupe_->JeuxCouleurs();
        PoliceInactif.Couleur = CouleurJeu(jeu, QPalette::Light);
        Couleur = CouleurJeu(jeu, QPalette::Mid);
        CouleurNonSelectionne = Couleur;
    }
    AttacherCollection(onglets);
}

void TOLControleOngletsEtAffichages::SupprimerOnglets()
{
    ArreterAnimation();
    RetirerBoutons();
    TOLControleCollectionAffichage::SupprimerOnglets();
}

void TOLControleOngletsEtAffichages::RetirerBoutons()
{
    // This plain pointer refers to one of the buttons about to go, and painting would read it.
    boutonSurvole_ = nullptr;
    // A button's click may be under way, waiting in the permission's
    // message or dialog while the change that rebuilds the buttons comes.
    auto boutons = std::move(boutons_);
    // The list is empty before any button is handed over, so BoutonEnPlace already answers false
    // for a button whose click is still running.
    boutons_.clear();
    for (auto& bouton : boutons)
        LibererApresGestionnaires(bouton.release());
}

bool TOLControleOngletsEtAffichages::BoutonEnPlace(const TOLFlatBoutonImageOptim* bouton) const
{
    // Compares addresses only and reads nothing from the button given.
    return std::any_of(boutons_.begin(), boutons_.end(), [bouton](const auto& b) { return b.get() == bouton; });
}

void TOLControleOngletsEtAffichages::OrdonnerOnglets()
{
    TOLControleCollectionAffichage::OrdonnerOnglets();
    // Buttons and tabs are siblings, so reordering the tabs could cover the buttons.
    for (const auto& bouton : boutons_)
        bouton->raise();
}

TGraphicTab* TOLControleOngletsEtAffichages::OngletCourant() const
{
    return Collection() ? OngletDe(Collection()->Courant()) : nullptr;
}

void TOLControleOngletsEtAffichages::PageActivee(TGraphicTab* onglet, bool anime)
{
    TOLControleCollectionAffichage::PageActivee(onglet, anime);
    // Stays true until PlacerBouton shows the pressed button; meanwhile neither the tab nor the
    // panel draws its highlight. The repaint below clears the old one before the listener runs.
    boutonsCaches_ = true;
    for (const auto& bouton : boutons_)
        bouton->hide();
    repaint();
    const auto* tab = static_cast<TOnglet*>(onglet->Objet());
    SignalerAffichage(tab->Affichages()->AffichageCourant());
    CreerBoutonsAffichages(onglet, anime);
}

// The caption's width sets where the first button goes, so a new caption mode moves them all.
void TOLControleOngletsEtAffichages::ModeLibelleChange() { PlacerBoutons(OngletCourant(), false); }

void TOLControleOngletsEtAffichages::ActualiserOnglets(bool courantSeulement)
{
    TOLControleCollectionAffichage::ActualiserOnglets(courantSeulement);
    if (Collection() != nullptr && Collection()->Courant() != nullptr)
        PlacerBoutons(OngletCourant(), false);
}

void TOLControleOngletsEtAffichages::EnabledChange()
{
    TOLControleCollectionAffichage::EnabledChange();
    // The buttons are rebuilt hidden, and PlacerBoutons refuses a disabled control: disabling
    // hides them, enabling brings them back.
    CreerBoutonsAffichages(OngletCourant(), false);
}

void TOLControleOngletsEtAffichages::SignalerAffichage(TAffichage* affichage)
{
    if (OnAffichageActivate)
        OnAffichageActivate(this, affichage);
}

TOLFlatBoutonImageOptim* TOLControleOngletsEtAffichages::BoutonEnfonce() const
{
    for (const auto& bouton : boutons_)
        if (bouton->Enfonce())
            return bouton.get();
    return nullptr;
}

TOLFlatBoutonImageOptim* TOLControleOngletsEtAffichages::BoutonDe(const TAffichage* affichage) const
{
    if (affichage == nullptr)
        return nullptr;
    for (const auto& bouton : boutons_)
        if (bouton->Tag == affichage->Indice())
            return bouton.get();
    return nullptr;
}

TAffichage* TOLControleOngletsEtAffichages::AffichageDuBouton(const TOLFlatBoutonImageOptim* bouton) const
{
    const TOnglets* onglets = Onglets();
    const TOnglet* onglet = onglets ? onglets->OngletCourant() : nullptr;
    return onglet ? onglet->Affichages()->Affichage(bouton->Tag) : nullptr;
}

void TOLControleOngletsEtAffichages::InvaliderBande(const TOLFlatBoutonImageOptim* bouton)
{
    update(QRect(bouton->x() - 4, 0, bouton->width() + 8, height()));
}

void TOLControleOngletsEtAffichages::CreerBoutonsAffichages(TGraphicTab* onglet, bool anime)
{
    // The highlight's place is known only while the old button is still there.
    if (const TOLFlatBoutonImageOptim* b = BoutonEnfonce())
        InvaliderBande(b);
    // Must come before PlacerBoutons, which would refuse to place anything while the flag of an
    // unfinished animation is set.
    ArreterAnimation();
    RetirerBoutons();
    if (onglet == nullptr)
        return;
    const TAffichages* affichages = static_cast<TOnglet*>(onglet->Objet())->Affichages();
    for (int i = 0; i < affichages->Nombre(); ++i) {
        TAffichage* affichage = affichages->Affichage(i);
        if (!affichage->Visible)
            continue;
        auto bouton = std::make_unique<TOLFlatBoutonImageOptim>(this);
        bouton->SetTransparent(affichage->Transparent);
        bouton->SetTransparentColor(affichage->CouleurTransparente);
        bouton->DefinirImage(affichage->Icone());
        // Only y is final here, and PlacerBouton keeps it. For a tab 21 high and a button of 18:
        // 13 - 9 + 1 = 5 below the tab's top.
        bouton->move(-20, onglet->y() + (onglet->height() + 5) / 2 - bouton->height() / 2 + 1);
        bouton->setToolTip(olcontroleongletsetaffichages::EnQString(affichage->Bulle));
        bouton->SetGroupIndex(1);
        bouton->hide();
        bouton->Tag = i;
        // The handlers keep the button's address, which stays the same when boutons_ grows, since
        // the list holds only pointers.
        TOLFlatBoutonImageOptim* b = bouton.get();
        bouton->OnClick = [this, b] { BoutonAffichageClick(b); };
        bouton->OnMouseEnter = [this, b] { BoutonEntre(b); };
        bouton->OnMouseLeave = [this, b] { BoutonSorti(b); };
        boutons_.push_back(std::move(bouton));
        boutons_.back()->DefinirEnfonce(affichage->EstCourant());
    }
    PlacerBoutons(onglet, anime);
}

void TOLControleOngletsEtAffichages::PlacerBoutons(TGraphicTab* onglet, bool anime)
{
    if (PlacementEnCours || onglet == nullptr || !isEnabled() || !onglet->isEnabled())
        return;
    PlacementEnCours = true;
    int x = onglet->x() + onglet->LargeurTexte(onglet->Texte()) + 10;
    if (anime && !boutons_.empty()) {
        animationEnCours_ = true;
        prochainBouton_ = 0;
        prochainX_ = x;
        ongletAnime_ = onglet;
        animation_.start();
        // PlacementEnCours stays set on this path: clicks and further placements are refused until
        // the last tick or ArreterAnimation.
        return;
    }
    for (std::size_t i = 0; i < boutons_.size(); ++i)
        PlacerBouton(onglet, i, x);
    TerminerPlacement();
}

void TOLControleOngletsEtAffichages::PlacerBouton(TGraphicTab* onglet, std::size_t i, int& x)
{
    TOLFlatBoutonImageOptim* b = boutons_[i].get();
    b->move(x, b->y());
    b->raise();
    b->show();
    b->setEnabled(onglet->isEnabled());
    if (b->Enfonce()) {
        boutonsCaches_ = false;
        InvaliderBande(b);
        onglet->update();
    }
    // x is the caller's, so it carries over to the next button, even between two ticks: a button
    // of 18 at 170 puts the next at 198.
    x += b->width() + 10;
}

void TOLControleOngletsEtAffichages::TerminerPlacement()
{
    animation_.stop();
    animationEnCours_ = false;
    ongletAnime_ = nullptr;
    // The whole panel is repainted, which also covers the places the buttons have left.
    update();
    PlacementEnCours = false;
}

void TOLControleOngletsEtAffichages::ArreterAnimation()
{
    // Without an animation of its own the control must not touch PlacementEnCours, which may be
    // set by another control's placement.
    if (!animationEnCours_)
        return;
    animation_.stop();
    animationEnCours_ = false;
    ongletAnime_ = nullptr;
    PlacementEnCours = false;
}

void TOLControleOngletsEtAffichages::BoutonAffichageClick(TOLFlatBoutonImageOptim* bouton)
{
    // Read before Activer, which may change it; a refusal needs the former display to press its
    // button again.
    TAffichage* courant = nullptr;
    if (const TOnglets* onglets = Onglets(); onglets && onglets->OngletCourant())
        courant = onglets->OngletCourant()->Affichages()->AffichageCourant();
    if (PlacementEnCours) {
        // The group has already latched the button clicked: the current
        // display keeps its button down.
        if (TOLFlatBoutonImageOptim* b = BoutonDe(courant))
            b->DefinirEnfonce(true);
        return;
    }
    TAffichage* affichage = AffichageDuBouton(bouton);
    if (affichage == nullptr)
        return;
    const bool accepte = affichage->Activer(false, true);
    if (!BoutonEnPlace(bouton)) {
        // The permission was asked with a loop of its own, in which a change
        // of state rebuilt the buttons: the display accepted is shown only
        // when its tab is still the current one; else the rebuild stands.
        const TOnglets* onglets = Onglets();
        if (!accepte || !onglets || onglets->OngletCourant() != affichage->Onglet())
            return;
        if (TOLFlatBoutonImageOptim* b = BoutonDe(affichage))
            b->DefinirEnfonce(true);
        SignalerAffichage(affichage);
    } else if (accepte) {
        SignalerAffichage(affichage);
    } else if (TOLFlatBoutonImageOptim* b = BoutonDe(courant)) {
        b->DefinirEnfonce(true);
    }
    // The clicked button no longer needs a hover arrow; BoutonSorti then finds nothing to erase.
    boutonSurvole_ = nullptr;
    update();
    if (TGraphicTab* onglet = OngletCourant())
        onglet->update();
}

void TOLControleOngletsEtAffichages::BoutonEntre(TOLFlatBoutonImageOptim* bouton)
{
    // A pressed button already has its arrow, drawn in the same bottom 10 rows.
    if (bouton->Enfonce())
        return;
    boutonSurvole_ = bouton;
    update(QRect(bouton->x(), height() - 10, bouton->width(), 10));
}

void TOLControleOngletsEtAffichages::BoutonSorti(TOLFlatBoutonImageOptim*)
{
    if (boutonSurvole_ == nullptr)
        return;
    update(QRect(boutonSurvole_->x(), height() - 10, boutonSurvole_->width(), 10));
    boutonSurvole_ = nullptr;
}

void TOLControleOngletsEtAffichages::paintEvent(QPaintEvent* event)
{
    TOLControleCollectionAffichage::paintEvent(event);
    if (groupe_ == nullptr)
        return;
    const QPalette s = PaletteJeuCouleurs(groupe_->JeuxCouleurs());
    const int w = width();
    const int h = height();
    QPainter p(this);
    // The band under the tabs, its lower part lighter.
    TOptionFaceContour bandeau;
    bandeau.initFrom(this);
    bandeau.Region = RegionBandeau(QRect(8, h - 15, w - 16, 15), 10, 10);
    bandeau.Fond = s.color(QPalette::Shadow);
    StyleOL(this).drawPrimitive(TOLStyle::PE_FaceContour, &bandeau, &p, this);
    // Covers the lower 10 rows of the first band, leaving 5 darker rows above.
    bandeau.Region = RegionBandeau(QRect(8, h - 10, w - 16, 10), 10, 10);
    bandeau.Fond = s.color(QPalette::Window);
    StyleOL(this).drawPrimitive(TOLStyle::PE_FaceContour, &bandeau, &p, this);
    if (boutonsCaches_)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(s.color(QPalette::Shadow));
    auto fleche = [&](const TOLFlatBoutonImageOptim* b) {
        const QPoint points[3] = {{b->x() + 1, h - 10}, {b->x() + 18, h - 10}, {b->x() + b->width() / 2, h - 1}};
        p.drawPolygon(points, 3);
    };
    if (const TOLFlatBoutonImageOptim* b = BoutonEnfonce()) {
        // Carries the pressed button's light background across the darker rows, joining the tab to
        // the lower band. The arrow is drawn after it, or its top half would be hidden.
        p.fillRect(QRect(b->x() - 4, h - 15, b->width() + 8, 10), s.color(QPalette::Window));
        fleche(b);
    }
    if (boutonSurvole_ != nullptr)
        fleche(boutonSurvole_);
}
