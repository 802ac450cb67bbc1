/*
 * Gives a frameless dialog its own title band, rounded border and mouse handling in place of the
 * system's frame. For the mouse, TesterZone gathers the geometry, ZoneForme turns it into a hit
 * code, and the code selects a cursor or a system move or resize in CommencerGlisser. For the
 * layout, size, border and band changes lead to Redimensionner, which places the band, then has
 * AppliquerMarges set the content margins and the grip; enRedimensionnement_ stops it from
 * re-entering itself. Hit testing relies on those margins, since its points are measured from the
 * contents' corner.
 */
#include "ui/dialogues/OLFormArrondie.h"

#include "platform/CodePage.h"
#include "runtime/ApplicationOstral.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/style/OLStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <cmath>
#include <cstdlib>

namespace {

// Asks whether the instance exists before fetching it; the callers treat nullptr as having no
// application.
TApplicationOstral* application()
{
    return TInstanceApplicationOstral::Existe() ? GetApplicationOstral() : nullptr;
}

TOLCustomPanelTitre* bandeParDefaut(QWidget* forme)
{
    auto* bande = new TOLPanelTitre(forme);
    QFont police = bande->font();
    police.setPointSize(9);
    police.setBold(true);
    bande->setFont(police);
    bande->SetCouleurPolice(0xFFFFFF);
    bande->SetCouleur(CouleurJeu(JeuCouleursGris(), QPalette::Shadow));
    return bande;
}

} // namespace

// Later tests override earlier ones: a resize edge wins over the band, and among the edges the
// order is grip, bottom, right, top, left, so the bottom left corner answers HTBOTTOM. The point
// is relative to the contents' corner, hence negative y values over the band.
int ZoneForme(const TParametresZone& p)
{
    int resultat = p.herite;
    if (p.avecTitre && p.bande.contains(p.point))
        resultat = p.genre == TGenreControleBande::BoutonPlat ? HTBORDER : HTOBJECT;
    if (p.redimensionnable) {
        // The band terms bring y back to form coordinates. For a 424 x 211 form with a 4-pixel
        // border and a visible 24-pixel band, the contents start at (4, 32): form rows 208 to 210
        // give the bottom edge, columns 421 to 423 the right, rows 0 to 7 the top and columns 0 to
        // 11 the left.
        const int v = p.bandeVisible ? 1 : 0;
        const int x = p.point.x();
        const int y = p.point.y();
        if (p.grip.contains(p.point))
            resultat = HTBOTTOMRIGHT;
        else if (std::abs(v * (p.hauteurBande + 4) + y - p.forme.height()) < 8)
            resultat = HTBOTTOM;
        else if (std::abs(x - p.forme.width()) < 8)
            resultat = HTRIGHT;
        else if (std::abs(v * (p.hauteurBande + 8) + y) < 8)
            resultat = HTTOP;
        else if (std::abs(x) < 8)
            resultat = HTLEFT;
    }
    return resultat;
}

int LargeurBordureForme(int demandee, unsigned largeurBordure, int rayon)
{
    // On its diagonal, a corner of radius r cuts about 0.29 r into each side, so line width plus
    // 0.3 r keeps square contents inside the curve. Width 2 and radius 8 give 4.4, rounded to 4: a
    // request for 1 becomes 4, a request for 10 stays 10.
    const int minimum = static_cast<int>(std::nearbyint(static_cast<double>(largeurBordure) + rayon * 0.3));
    return std::max(demandee, minimum);
}

TOLCustomFormArrondie::TOLCustomFormArrondie(QWidget* parent) : TOLCustomFormArrondie(parent, bandeParDefaut) {}

TOLCustomFormArrondie::TOLCustomFormArrondie(QWidget* parent,
                                             const std::function<TOLCustomPanelTitre*(QWidget*)>& creerBande)
    : QDialog(parent), TOLArrondiControle(this)
{
    // creerBande runs when the QDialog base is complete, so the form can serve as parent, but
    // before any derived class is constructed. It must not return null, as Initialiser uses the
    // band untested.
    Initialiser(creerBande(this));
}

TOLCustomFormArrondie::~TOLCustomFormArrondie() = default;

void TOLCustomFormArrondie::Initialiser(TOLCustomPanelTitre* bande)
{
    Arrondi.SetChargement(true);
    Arrondi.SetRayonCourbure(8);
    Arrondi.SetParentRayonCourbure(false);
    Arrondi.SetParentCoinsArrondis(false);
    Arrondi.SetARecalculer(true);
    Arrondi.SetBordure(true);
    Arrondi.SetLargeurBordure(2);
    Arrondi.CouleurBordure().SetCouleurActive(CouleurJeu(JeuCouleursGris(), QPalette::Shadow));
    Arrondi.SetChargement(false);

    // Without a system frame, moving, resizing and closing by mouse all have to come from this
    // class.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent sets
    // the cursor only when none is.
    setMouseTracking(true);
    resize(424, 211);

    bande_ = bande;
    bande_->NonEnregistre = true;
    bande_->SetBoutonAide(false);
    bande_->SetBoutonFermer(true);
    bande_->SetBoutonConfiguration(false);
    // The application's help page takes precedence; the callback serves only when the help button
    // is off, the identifier is empty or there is no application. The application is looked up at
    // each click.
    bande_->OnAideClick = [this] {
        TApplicationOstral* app = application();
        if (bande_->BoutonAide() && !identifiantAide_.empty() && app)
            app->EditerTraduction(identifiantAide_);
        else if (OnBoutonAideTitreClick)
            OnBoutonAideTitreClick();
        bande_->update();
    };
    // The callback runs before the closing and does not decide about it: close() follows in either
    // case.
    bande_->OnFermerClick = [this] {
        if (OnBoutonFermerTitreClick)
            OnBoutonFermerTitreClick();
        close();
    };
    bande_->OnConfigurationClick = [this] {
        if (OnBoutonConfigutationTitreClick)
            OnBoutonConfigutationTitreClick();
        bande_->update();
    };
    bande_->SurHauteurChange = [this](TOLCustomPanelTitre*, int ancienne, int nouvelle) {
        SurHauteurBande(ancienne, nouvelle);
    };
    bande_->SetParentCouleur(false);
    bande_->SetImage(QImage());
    bande_->SetVertAutoSize(true);
    bande_->SetVerticalAlignment(TAlignementVertical::Centre);
    bande_->SetBasculeCours(false);
    bande_->Arrondi.SetParentRayonCourbure(false);
    bande_->Arrondi.SetParentCoinsArrondis(false);

    couleur_ = CouleurJeu(JeuCouleursGris(), QPalette::Window);
    const int grip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    tailleGrip_ = QSize(grip, grip);
    // Equal to the minimum that LargeurBordureForme gives for the line width 2 and radius 8 set
    // above.
    bordure_ = 4;
    // Comes last because it needs the band, the border and the grip size.
    Redimensionner();
}

void TOLCustomFormArrondie::SetAvecTitre(bool valeur)
{
    if (valeur == avecTitre_)
        return;
    // Read before the top margin changes and restored afterwards, so the form grows or shrinks by
    // the band height + 4 and the contents keep their height.
    const int hauteurClient = ClientHeight();
    avecTitre_ = valeur;
    if (bande_)
        bande_->setVisible(valeur);
    AppliquerMarges();
    SetClientHeight(hauteurClient);
    Redimensionner();
}

void TOLCustomFormArrondie::SetBorderWidth(int valeur)
{
    bordure_ = LargeurBordureForme(valeur, Arrondi.LargeurBordure(), Arrondi.RayonCourbure());
    Redimensionner();
}

void TOLCustomFormArrondie::SetIdentifiantAide(const std::string& valeur)
{
    identifiantAide_ = valeur;
    if (!bande_)
        return;
    // Stays empty for an empty identifier or without an application, which clears the hint of the
    // previous page.
    std::string titre;
    if (!valeur.empty())
        if (TApplicationOstral* app = application())
            app->TitreFiche(valeur, titre);
    bande_->SetHintBoutonAide(titre);
}

void TOLCustomFormArrondie::SetCouleur(TColor valeur)
{
    couleur_ = valeur;
    update();
}

void TOLCustomFormArrondie::SetClientWidth(int valeur)
{
    const QMargins m = contentsMargins();
    // With a border of 4 on each side, a client width of 400 makes the form 408 wide.
    resize(valeur + m.left() + m.right(), height());
    Redimensionner();
}

void TOLCustomFormArrondie::SetClientHeight(int valeur)
{
    const QMargins m = contentsMargins();
    resize(width(), valeur + m.top() + m.bottom());
    Redimensionner();
}

TOLFlatBoutonImage* TOLCustomFormArrondie::AjouterBoutonTitre(int position, const std::string& cle)
{
    TOLFlatBoutonImage* bouton = bande_ ? bande_->AjouterBouton(position, cle) : nullptr;
    update();
    return bouton;
}

void TOLCustomFormArrondie::RetirerBoutonTitre(const std::string& cle)
{
    if (bande_)
        bande_->RetirerBouton(cle);
    update();
}

void TOLCustomFormArrondie::AppliquerMarges()
{
    // The 4 is the gap above the band, which Redimensionner places at y = 4.
    const int haut = avecTitre_ && bande_ ? bande_->height() + 4 : 0;
    setContentsMargins(bordure_, bordure_ + haut, bordure_, bordure_);
    const QRect client = contentsRect();
    const int l = client.width() + 2 * bordure_;
    const int h = client.height() + 2 * bordure_;
    // Relative to the contents' corner, like the points in ZoneForme. A 424-pixel form with a
    // 4-pixel border has 416 of contents, so l is 424 and a 16-pixel grip starts at 408, or column
    // 412 of the form.
    grip_ = QRect(l - tailleGrip_.width(), h - tailleGrip_.height(), tailleGrip_.width(), tailleGrip_.height());
}

void TOLCustomFormArrondie::Redimensionner()
{
    Arrondi.SetARecalculer(true);
    // Laying out the band may change its height, which comes back here through SurHauteurBande.
    // The nested call only refreshes the margins; without this test the two could call each other
    // endlessly.
    if (enRedimensionnement_) {
        AppliquerMarges();
        return;
    }
    enRedimensionnement_ = true;
    if (bande_) {
        if (avecTitre_) {
            bande_->setGeometry(4, 4, width() - 8, bande_->height());
            bande_->Agencer();
            bande_->update();
        } else {
            // The hidden band loses its width but keeps its height, which AppliquerMarges needs
            // when the title is shown again.
            bande_->setGeometry(0, 0, 0, bande_->height());
        }
    }
    AppliquerMarges();
    Arrondi.RafraichirCadre();
    enRedimensionnement_ = false;
}

void TOLCustomFormArrondie::SurHauteurBande(int ancienne, int nouvelle)
{
    Arrondi.SetARecalculer(true);
    // With the title shown, a band growing from 24 to 30 takes the form from 211 to 217, leaving
    // the contents at the same height.
    resize(width(), height() + nouvelle - ancienne);
    Redimensionner();
}

int TOLCustomFormArrondie::TesterZone(const QPoint& pointForme) const
{
    const QPoint origine = contentsRect().topLeft();
    TParametresZone p;
    p.point = pointForme - origine;
    p.forme = size();
    p.hauteurBande = bande_ ? bande_->height() : 0;
    p.avecTitre = avecTitre_ && bande_;
    p.bandeVisible = bande_ && !bande_->isHidden();
    p.redimensionnable = Resizeable;
    p.grip = grip_;
    // Tested with the untranslated point, since contentsRect() is in form coordinates.
    p.herite = contentsRect().contains(pointForme) ? HTCLIENT : HTNOWHERE;
    if (p.avecTitre) {
        // With the contents at (4, 32), a band at (4, 4) becomes (0, -28), in the same coordinates
        // as p.point.
        p.bande = bande_->geometry().translated(-origine);
        const QPoint dansBande = pointForme - bande_->pos();
        QWidget* c = bande_->ControleAPosition(dansBande.x(), dansBande.y());
        p.genre = !c ? TGenreControleBande::Aucun
                     : (qobject_cast<TOLFlatBoutonImage*>(c) && !c->isHidden() ? TGenreControleBande::BoutonPlat
                                                                                : TGenreControleBande::Autre);
    }
    return ZoneForme(p);
}

void TOLCustomFormArrondie::CommencerGlisser(int zone)
{
    // There is no window handle before the native window is created, so there is nothing to drag
    // yet.
    QWindow* fenetre = windowHandle();
    if (!fenetre)
        return;
    switch (zone) {
    case HTOBJECT:
        fenetre->startSystemMove();
        break;
    case HTBOTTOMRIGHT:
        fenetre->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    case HTBOTTOM:
        fenetre->startSystemResize(Qt::BottomEdge);
        break;
    case HTRIGHT:
        fenetre->startSystemResize(Qt::RightEdge);
        break;
    case HTTOP:
        fenetre->startSystemResize(Qt::TopEdge);
        break;
    case HTLEFT:
        fenetre->startSystemResize(Qt::LeftEdge);
        break;
    default:
        break;
    }
}

void TOLCustomFormArrondie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(couleur_));
    Arrondi.DessinerContour(true, p, rect(), region_);
}

void TOLCustomFormArrondie::resizeEvent(QResizeEvent* evenement)
{
    QDialog::resizeEvent(evenement);
    Redimensionner();
}

void TOLCustomFormArrondie::showEvent(QShowEvent* evenement)
{
    // Centres only at the first showing, so a form that was moved and hidden reappears where it
    // was. On a 1920 x 1040 area a 424 x 211 form goes to (959 - 211, 519 - 105) = (748, 414).
    // With a parent, placement is left to QDialog.
    if (!positionnee_) {
        positionnee_ = true;
        const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
        if (ecran && !parentWidget())
            move(ecran->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(evenement);
}

void TOLCustomFormArrondie::keyPressEvent(QKeyEvent* evenement)
{
    // A handler replaces the default keys entirely, including Escape, and has to close the form
    // itself if that is wanted.
    if (OnKeyDown) {
        OnKeyDown(evenement);
        return;
    }
    if (evenement->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

void TOLCustomFormArrondie::mousePressEvent(QMouseEvent* evenement)
{
    if (evenement->button() == Qt::LeftButton) {
        const int zone = TesterZone(evenement->position().toPoint());
        // HTBORDER stands for a flat button of the band, which must not start a drag. For the
        // zones that do, the event stops here and the window system follows the mouse.
        if (zone != HTCLIENT && zone != HTNOWHERE && zone != HTBORDER) {
            CommencerGlisser(zone);
            return;
        }
    }
    QDialog::mousePressEvent(evenement);
}

void TOLCustomFormArrondie::mouseMoveEvent(QMouseEvent* evenement)
{
    // With a button held the cursor is left as it is.
    if (evenement->buttons() == Qt::NoButton) {
        switch (TesterZone(evenement->position().toPoint())) {
        case HTBOTTOMRIGHT:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case HTBOTTOM:
        case HTTOP:
            setCursor(Qt::SizeVerCursor);
            break;
        case HTRIGHT:
        case HTLEFT:
            setCursor(Qt::SizeHorCursor);
            break;
        default:
            unsetCursor();
            break;
        }
    }
    QDialog::mouseMoveEvent(evenement);
}

QWidget* TrouverFicheGlobale(const QString& nom)
{
    // Hidden windows are searched too. Among equal names the first in Qt's list is returned, and
    // an empty nom matches the first window without an object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(nom, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}
