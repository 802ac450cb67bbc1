/*
 * Sizes, places, shapes and paints the hint windows, and replaces Qt's tooltips with them. On a
 * ToolTip event the manager prepares the data, creates the window, asks CalcHintRect for its size,
 * moves that rectangle under the pointer and hands it to ActivateHintData. For the bubble and
 * rounded kinds this order matters: CalcHintRect stores the radius that painting uses, and
 * ActivateHintData raises the flag that makes the next paint set the window mask. The manager owns
 * the one window displayed and destroys it on input or before the next hint.
 */
#include "ui/controles/OLHint.h"

#include "platform/CodePage.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLStyle.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

namespace {
namespace olhint {

QString texteQt(const std::string& texte) { return QString::fromStdString(platform::windows1252ToUtf8(texte)); }

// The halves keep the corners from exceeding the rectangle: 86 x 18 gives 8, the cap, while 40 x
// 12 gives 6.
int rayonPour(const QRect& r) { return std::min({r.width() / 2, r.height() / 2, 8}); }

// The region in the hint's colour, its outline one pixel in black.
void peindreFace(const QWidget* controle, QPainter& p, const QRegion& region, const QColor& couleur)
{
    TOptionFaceContour face;
    face.initFrom(controle);
    face.Region = region;
    face.Fond = couleur;
    face.Cadre = Qt::black;
    StyleOL(controle).drawPrimitive(TOLStyle::PE_FaceContour, &face, &p, controle);
}

} // namespace olhint
} // namespace

QRect RectangleHintStandard(const QFont& police, int largeurMaximale, const std::string& texte)
{
    // The zero height does not limit the result: only the width guides the wrapping, and the
    // bounds grow downwards with the lines.
    const QRect bornes = QFontMetrics(police).boundingRect(QRect(0, 0, largeurMaximale, 0),
                                                            Qt::AlignLeft | Qt::TextWordWrap, olhint::texteQt(texte));
    return QRect(0, 0, bornes.width() + 6, bornes.height() + 2);
}

void MontrerBulleCellule(const QPoint& position, const QString& texte, QWidget* controle)
{
    QToolTip::showText(position, texte, controle);
    // The tooltip window exists only once showText has run, and its class is private to Qt, so it
    // is looked up by class name among the visible top-level windows. An empty text hides the
    // tooltip instead of showing one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QTipLabel") && w->windowHandle())
            w->windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
}

// Like the tooltips, the hint windows let the mouse through.
TOLHint::TOLHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    Couleur = QToolTip::palette().color(QPalette::ToolTipBase);
    setFont(QToolTip::font());
}

QRect TOLHint::CalcHintRect(int largeurMaximale, const std::string& texte, TOLHintData*)
{
    return RectangleHintStandard(font(), largeurMaximale, texte);
}

void TOLHint::ActivateHint(const QRect& rectangle, const std::string& texte)
{
    texte_ = texte;
    // Set before show so that the window appears in place. The update below also covers a window
    // already visible with the same rectangle, whose new text would otherwise not be repainted.
    setGeometry(rectangle);
    show();
    update();
}

void TOLHint::ActivateHintData(const QRect& rectangle, const std::string& texte, std::unique_ptr<TOLHintData> donnees)
{
    // The data dies when this method returns; only the pointer to the shared settings survives, so
    // their owner must outlive the window. Without data the previous pointer is kept.
    ActivateHint(rectangle, texte);
    if (donnees)
        proprietes_ = donnees->Proprietes;
}

bool TOLHint::ShouldHideHint() const
{
    return QThread::currentThread() == thread();
}

void TOLHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PeindreFaceEncadree(this, p, Couleur, Qt::black);
    // The insets of 3 and 1 on each side use up exactly the 6 and 2 pixels that
    // RectangleHintStandard added.
    p.drawText(rect().adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::TextWordWrap, olhint::texteQt(texte_));
}

void TOLHintSansAnimation::ActiverSansAnimation(const QRect& rectangle, const std::string& texte)
{
    // The application's own setting, put back even when showing fails.
    struct Animation {
        bool avant = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
        Animation()
        {
            if (avant)
                QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
        }
        ~Animation()
        {
            if (avant)
                QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
        }
    } animation;
    // The guard is still alive during this call, so the window is shown with the effect off. If
    // the effect was already off, the guard changes nothing either way.
    ActivateHint(rectangle, texte);
}

// The extra 10 each way is room for the pointer, and the two radii keep the text clear of the
// round corners. A plain 86 x 18 gives radius 8 and a bubble of 112 x 28.
QRect TOLHintBulle::TailleBulle(const QRect& rectangleStandard, int& rayon)
{
    QRect r = rectangleStandard;
    rayon = olhint::rayonPour(r);
    r.setRight(r.right() + 2 * rayon + 10);
    r.setBottom(r.bottom() + 10);
    return r;
}

QRect TOLHintBulle::CalcHintRect(int, const std::string& texte, TOLHintData*)
{
    // RayonBulle is filled here as an output, so the window must be measured before it is
    // activated or it would be painted with an earlier radius.
    return TailleBulle(RectangleHintStandard(font(), 200, texte), RayonBulle);
}

void TOLHintBulle::ActivateHintData(const QRect& rectangle, const std::string& texte,
                                    std::unique_ptr<TOLHintData> donnees)
{
    QRect r = rectangle;
    // Without a control there is nothing to aim at: the rectangle is used as given and CoinPointe
    // keeps its value.
    if (donnees && donnees->Controle) {
        QWidget* c = donnees->Controle;
        const QScreen* ecran = c->screen() ? c->screen() : QGuiApplication::primaryScreen();
        r = PlacerBulle(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()), r, ecran->virtualGeometry(), CoinPointe);
    }
    ActiverSansAnimation(r, texte);
    if (donnees)
        proprietes_ = donnees->Proprietes;
    // The mask depends on the size and on the corner just chosen, so both must be settled before a
    // paint rebuilds it.
    RegionAFaire = true;
}

// Closes the vertical gap to the control, clamps to the desktop, then shifts a bubble that spans
// the control so that its pointer lands on the control's middle. Example: control 40 x 20 at (900,
// 700), bubble 120 x 30 at (910, 740), desktop 1000 x 750. The top rises to 720 and the left is
// clamped to 880; 880 to 1000 spans 900 to 940, so the right edge goes to 920 and the left to 800.
// The result is corner 1, with the pointer at (920, 720).
QRect TOLHintBulle::PlacerBulle(const QRect& controleEcran, QRect rectangle, const QRect& bureau, int& coin)
{
    const int px = controleEcran.x();
    const int py = controleEcran.y();
    const int qx = px + controleEcran.width();
    const int qy = py + controleEcran.height();
    int l = rectangle.x();
    int t = rectangle.y();
    const int w = rectangle.width();
    const int h = rectangle.height();
    if (qy < t)
        t = qy;
    else if (t + h < py)
        t = py - h;
    const int bureauDroite = bureau.x() + bureau.width();
    const int bureauBas = bureau.y() + bureau.height();
    if (t + h > bureauBas)
        t = bureauBas - h;
    if (l + w > bureauDroite)
        l = bureauDroite - w;
    // Left and top are checked after right and bottom, so a bubble larger than the desktop keeps
    // its top-left part visible.
    if (l < bureau.x())
        l = bureau.x();
    if (t < bureau.y())
        t = bureau.y();
    bool aGauche = false;
    bool dessus = false;
    if (l < px && qx < l + w) {
        const int droite = (px + qx) / 2;
        l = droite - w;
        aGauche = true;
    }
    // Typically reached when the bottom clamp has pushed the bubble back over the control: it then
    // goes above, its bottom edge at the control's mid-height.
    if (t < py && qy < t + h) {
        const int bas = (py + qy) / 2;
        t = bas - h;
        dessus = true;
    }
    coin = aGauche ? (dessus ? 3 : 1) : (dessus ? 2 : 0);
    return QRect(l, t, w, h);
}

// The body leaves a strip of 10 pixels on the two sides that meet at the pointer's corner, and a
// triangle joins that corner to the body. For W = 112, H = 28, r = 8 and corner 1, the body's
// bounds are 0, 10, 103, 29 and the triangle is (94, 10), (112, 0), (102, 18). Any value other
// than 1, 2 or 3 puts the pointer at the top left.
QRegion TOLHintBulle::RegionBulle(int W, int H, int r, int coin)
{
    QRegion corps;
    QPolygon pointe;
    switch (coin) {
    case 1:
        corps = RegionRectangleArrondi(0, 10, W - 9, H + 1, 2 * r, 2 * r);
        pointe << QPoint(W - r - 10, 10) << QPoint(W, 0) << QPoint(W - 10, r + 10);
        break;
    case 2:
        corps = RegionRectangleArrondi(10, 0, W + 1, H - 9, 2 * r, 2 * r);
        pointe << QPoint(10, H - r - 10) << QPoint(0, H) << QPoint(r + 10, H - 10);
        break;
    case 3:
        corps = RegionRectangleArrondi(0, 0, W - 9, H - 9, 2 * r, 2 * r);
        pointe << QPoint(W - 10, H - r - 10) << QPoint(W, H) << QPoint(W - r - 10, H - 10);
        break;
    default:
        corps = RegionRectangleArrondi(10, 10, W + 1, H + 1, 2 * r, 2 * r);
        pointe << QPoint(10, r + 10) << QPoint(0, 0) << QPoint(r + 10, 10);
        break;
    }
    // One united region lets the outline run round body and pointer together, with no line between
    // them.
    return corps + QRegion(pointe, Qt::WindingFill);
}

void TOLHintBulle::paintEvent(QPaintEvent*)
{
    const QRegion region = RegionBulle(width(), height(), RayonBulle, CoinPointe);
    // The mask is set once per activation, not on every paint.
    if (RegionAFaire) {
        setMask(region);
        RegionAFaire = false;
    }
    QPainter p(this);
    olhint::peindreFace(this, p, region, Couleur);
    QRect texte = rect();
    // The text avoids the pointer's strips, then the radius at each side. The 112 x 28 bubble of a
    // plain 86 x 18 leaves 86 x 16, enough for the 80 x 16 text it was measured from.
    if (CoinPointe == 1 || CoinPointe == 3)
        texte.setRight(texte.right() - 10);
    else
        texte.setLeft(texte.left() + 10);
    if (CoinPointe == 2 || CoinPointe == 3)
        texte.setBottom(texte.bottom() - 10);
    else
        texte.setTop(texte.top() + 10);
    texte.adjust(RayonBulle, 1, -RayonBulle, -1);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(texte, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, olhint::texteQt(texte_));
}

QRect TOLHintArrondi::TailleArrondi(const QRect& rectangleStandard, int& rayon)
{
    QRect r = rectangleStandard;
    rayon = olhint::rayonPour(r);
    // Only the width grows, since there is no pointer to make room for.
    r.setRight(r.right() + 2 * rayon);
    return r;
}

QRect TOLHintArrondi::CalcHintRect(int largeurMaximale, const std::string& texte, TOLHintData*)
{
    return TailleArrondi(RectangleHintStandard(font(), largeurMaximale, texte), RayonBulle);
}

void TOLHintArrondi::ActivateHintData(const QRect& rectangle, const std::string& texte,
                                      std::unique_ptr<TOLHintData> donnees)
{
    ActiverSansAnimation(rectangle, texte);
    if (donnees)
        proprietes_ = donnees->Proprietes;
    RegionAFaire = true;
}

void TOLHintArrondi::paintEvent(QPaintEvent*)
{
    const QRegion region = RegionRectangleArrondi(0, 0, width() + 1, height() + 1, 2 * RayonBulle, 2 * RayonBulle);
    if (RegionAFaire) {
        setMask(region);
        RegionAFaire = false;
    }
    QPainter p(this);
    olhint::peindreFace(this, p, region, Couleur);
    QRect texte = rect().adjusted(RayonBulle, 1, -RayonBulle, -1);
    texte.setTop(texte.top() + 1);
    p.setPen(palette().color(QPalette::ToolTipText));
    // A derived class can replace the text drawing alone; the pen is already set and the rectangle
    // already inset.
    DessinerTexte(p, texte);
}

void TOLHintArrondi::DessinerTexte(QPainter& peintre, const QRect& rectangle)
{
    peintre.drawText(rectangle, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, olhint::texteQt(texte_));
}

void TOLHintArrondiBlanc::paintEvent(QPaintEvent* evenement)
{
    // Set at each paint, so a colour assigned from outside never shows in this kind.
    Couleur = Qt::white;
    TOLHintArrondi::paintEvent(evenement);
}

std::unique_ptr<TOLHint> CreerHint(TClasseHint classe, QWidget* parent)
{
    switch (classe) {
    case TClasseHint::OLHintBulle:
        return std::make_unique<TOLHintBulle>(parent);
    case TClasseHint::OLHintArrondi:
        return std::make_unique<TOLHintArrondi>(parent);
    case TClasseHint::OLHintArrondiBlanc:
        return std::make_unique<TOLHintArrondiBlanc>(parent);
    // The plain kind, like any value outside the enumeration, ends at the plain window below.
    case TClasseHint::HintStandard:
        break;
    }
    return std::make_unique<TOLHint>(parent);
}

THintManager::THintManager(QObject* parent) : QObject(parent) {}

THintManager::~THintManager()
{
    // The application object may already be gone when the manager is destroyed.
    if (installe_ && qApp)
        qApp->removeEventFilter(this);
}

void THintManager::PreparerHint(std::string& texte, TInfosHint& infos)
{
    if (texte.empty() || !infos.Controle)
        return;
    // typeid on the dereferenced pointer gives the control's runtime class, so a class derived
    // from a registered one is not found and takes the default.
    const auto trouve = table_.find(std::type_index(typeid(*infos.Controle)));
    infos.Classe = trouve != table_.end() ? trouve->second : ClasseParDefaut;
    infos.Donnees = std::make_unique<TOLHintData>();
    // Every window shares the manager's settings through this pointer. affiche_ is declared after
    // proprietes_, so it is destroyed first and never outlives them.
    infos.Donnees->Proprietes = &proprietes_;
    infos.Donnees->Controle = infos.Controle;
}

void THintManager::Installer()
{
    if (!installe_ && qApp) {
        qApp->installEventFilter(this);
        installe_ = true;
    }
}

void THintManager::MasquerHint()
{
    affiche_.reset();
}

bool THintManager::eventFilter(QObject* objet, QEvent* evenement)
{
    switch (evenement->type()) {
    case QEvent::ToolTip: {
        auto* controle = qobject_cast<QWidget*>(objet);
        if (!controle)
            break;
        MasquerHint();
        std::string texte = platform::utf8ToWindows1252(controle->toolTip().toStdString());
        TInfosHint infos;
        infos.Controle = controle;
        PreparerHint(texte, infos);
        // Returning true swallows the event, so a control without a tooltip shows neither this
        // window nor Qt's.
        if (texte.empty())
            return true;
        affiche_ = CreerHint(infos.Classe);
        const QScreen* ecran = controle->screen() ? controle->screen() : QGuiApplication::primaryScreen();
        // Must precede ActivateHintData, which takes the data away and relies on the radius
        // computed here.
        QRect r = affiche_->CalcHintRect(ecran->geometry().width(), texte, infos.Donnees.get());
        r.moveTopLeft(QCursor::pos() + QPoint(0, 20));
        affiche_->ActivateHintData(r, texte, std::move(infos.Donnees));
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Leave:
        // Events of the hint itself are excluded, as hiding destroys the object they are addressed
        // to. The input is not consumed and still reaches its target.
        if (affiche_ && objet != affiche_.get() && affiche_->Proprietes() &&
            affiche_->Proprietes()->MasquerSurSaisie && affiche_->ShouldHideHint())
            MasquerHint();
        break;
    default:
        break;
    }
    return QObject::eventFilter(objet, evenement);
}
