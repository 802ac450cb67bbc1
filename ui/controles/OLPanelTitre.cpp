/*
 * Keeps a title band's caption, picture and buttons in place and shows the buttons' hints. Setters
 * that add, remove or resize something finish in Agencer, which works from right to left, gives
 * the caption the width that is left and may change the band's own height. Hints follow a second
 * path: the event filter on each button reports the mouse to ControleSousSouris, which remembers
 * the child in precedent_ and starts a timer; that timer opens the bubble and a second one closes
 * it. Removed buttons are dropped from this state at once but freed later.
 */
#include "ui/controles/OLPanelTitre.h"

#include "platform/CodePage.h"
#include "runtime/ApplicationOstral.h"
#include "ui/base/ImagesTitre.h"
#include "ui/base/LiberationDifferee.h"
#include "ui/controles/OLFlatBoutonImage.h"
#include "ui/style/OLStyle.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {
namespace olpaneltitre {

QString texteQt(const std::string& texte) { return QString::fromStdString(platform::windows1252ToUtf8(texte)); }

// Existence is asked first, so callers get null when there is no application object and must test
// for it.
TApplicationOstral* application()
{
    return TInstanceApplicationOstral::Existe() ? GetApplicationOstral() : nullptr;
}

// Side of the buttons and of the picture, in pixels. Agencer gives each one a slot of 26, which
// leaves a gap of 8.
constexpr int CoteBouton = 18;

} // namespace olpaneltitre
} // namespace

TOLCustomPanelTitre::TOLCustomPanelTitre(QWidget* parent) : TOLCustomPanelArrondi(parent), transmetteur_(this)
{
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(8);
    police.setBold(true);
    setFont(police);
    SetCouleurPolice(0xFFFFFF);
    SetCouleur(CouleurJeu(JeuCouleursGris(), QPalette::Shadow));

    label_ = new QLabel(this);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The mouse goes through the caption, so a click on the text reaches the band's own OnClick,
    // and ControleAPosition passes over the label.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setTextFormat(Qt::PlainText);

    // Both timers repeat by themselves; SurTimerHint and SurTimerMasquage stop their own timer
    // first, so each start gives one run.
    timerHint_.setSingleShot(false);
    timerMasquage_.setSingleShot(false);
    timerHint_.setInterval(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    // The bubble stays for the style's delay but never longer than 2500 ms: a style delay of 10000
    // gives 2500, one of 2000 stays 2000.
    timerMasquage_.setInterval(std::min(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 2500));
    connect(&timerHint_, &QTimer::timeout, this, [this] { SurTimerHint(); });
    connect(&timerMasquage_, &QTimer::timeout, this, [this] { SurTimerMasquage(); });
    Agencer();
}

TOLCustomPanelTitre::~TOLCustomPanelTitre()
{
    // The bubble's data points at proprietesHint_, which is declared after bulle_ and so destroyed
    // before it. Releasing the bubble here ends it while those properties still exist.
    RelacherBulle();
}

std::string TOLCustomPanelTitre::Caption() const
{
    return label_ ? platform::utf8ToWindows1252(label_->text().toStdString()) : std::string();
}

void TOLCustomPanelTitre::SetCaption(const std::string& valeur)
{
    label_->setText(olpaneltitre::texteQt(valeur));
    Agencer();
}

// The new button is a child of the band and is watched by its event filter, without which it would
// get no bubble. The caller stores the pointer and then calls Agencer, since no position is set
// here.
TOLFlatBoutonImage* TOLCustomPanelTitre::CreerBouton(const char* image, std::function<void()> clic)
{
    using namespace olpaneltitre;
    DeclarerImagesTitre();
    auto* bouton = new TOLFlatBoutonImage(this);
    bouton->SetTransparent(true);
    bouton->resize(CoteBouton, CoteBouton);
    bouton->OnClick = std::move(clic);
    bouton->ChargerImage(image);
    bouton->installEventFilter(this);
    bouton->show();
    return bouton;
}

// Asking for the state already in force creates and removes nothing; it only runs the layout
// again.
void TOLCustomPanelTitre::SetBoutonFermer(bool valeur)
{
    if (valeur && !fermer_)
        fermer_ = CreerBouton("CroixPourFermetureFenetre", [this] {
            if (OnFermerClick)
                OnFermerClick();
        });
    else if (!valeur && fermer_) {
        OterBouton(fermer_);
    }
    Agencer();
}

void TOLCustomPanelTitre::SetBoutonAide(bool valeur)
{
    if (valeur && !aide_) {
        aide_ = CreerBouton("MonsieurFiche", [this] {
            // The identifier is read at the click, so one set after the button was made counts. A
            // help page goes before OnAideClick, which runs only when the identifier is empty or
            // there is no application.
            TApplicationOstral* app = olpaneltitre::application();
            if (!identifiantAide_.empty() && app)
                app->EditerTraduction(identifiantAide_);
            else if (OnAideClick)
                OnAideClick();
        });
        // The hint may have been set while there was no button; hintBoutonAide_ kept it until now.
        aide_->setToolTip(olpaneltitre::texteQt(hintBoutonAide_));
    } else if (!valeur && aide_) {
        OterBouton(aide_);
    }
    Agencer();
}

void TOLCustomPanelTitre::SetBoutonConfiguration(bool valeur)
{
    if (valeur && !configuration_)
        configuration_ = CreerBouton("OutilsPourBandeauTitre", [this] {
            if (OnConfigurationClick)
                OnConfigurationClick();
        });
    else if (!valeur && configuration_) {
        OterBouton(configuration_);
    }
    Agencer();
}

bool TOLCustomPanelTitre::BoutonConfigurationEnabled() const
{
    return configuration_ && configuration_->isEnabled();
}

void TOLCustomPanelTitre::SetBoutonConfigurationEnabled(bool valeur)
{
    if (configuration_)
        configuration_->setEnabled(valeur);
}

void TOLCustomPanelTitre::SetBasculeCours(bool valeur)
{
    if (valeur == basculeCours_) {
        Agencer();
        return;
    }
    basculeCours_ = valeur;
    if (valeur) {
        // Both buttons share this handler. The state is flipped before the callback, so
        // OnBasculeCoursClick reads the new value from AfficherCoursSelection.
        auto bascule = [this] {
            SetAfficherCoursSelection(!afficherCoursSelection_);
            if (OnBasculeCoursClick)
                OnBasculeCoursClick();
        };
        coursSelection_ = CreerBouton("AfficherCoursSelection", bascule);
        coursTous_ = CreerBouton("AfficherCoursTous", bascule);
        // Both buttons exist as long as the toggle does, and exactly one is shown; CreerBouton
        // shows each, so one has to be hidden again.
        coursSelection_->setVisible(afficherCoursSelection_);
        coursTous_->setVisible(!afficherCoursSelection_);
    } else {
        OterBouton(coursSelection_);
        OterBouton(coursTous_);
    }
    Agencer();
}

// The state is kept even without the toggle, and SetBasculeCours applies it when the buttons are
// created.
void TOLCustomPanelTitre::SetAfficherCoursSelection(bool valeur)
{
    afficherCoursSelection_ = valeur;
    if (coursSelection_)
        coursSelection_->setVisible(valeur);
    if (coursTous_)
        coursTous_->setVisible(!valeur);
    Agencer();
}

void TOLCustomPanelTitre::SetImage(const QImage& image)
{
    image_ = image;
    ReconstruireImage();
}

void TOLCustomPanelTitre::SetImageTransparentColor(TColor valeur)
{
    imageTransparentColor_ = valeur;
    ReconstruireImage();
}

void TOLCustomPanelTitre::ReconstruireImage()
{
    using namespace olpaneltitre;
    if (image_.isNull()) {
        delete imageAffichee_;
        imageAffichee_ = nullptr;
    } else {
        // A picture with an alpha channel is laid on the transparent colour,
        // which then lets the band show through.
        QImage bitmap(image_.size(), QImage::Format_RGB32);
        bitmap.fill(VersQColor(imageTransparentColor_));
        QPainter p(&bitmap);
        p.drawImage(0, 0, image_);
        p.end();
        QPixmap pixmap = QPixmap::fromImage(bitmap);
        // Every pixel equal to the transparent colour is masked out, including those an opaque
        // picture already had in that colour.
        pixmap.setMask(pixmap.createMaskFromColor(VersQColor(imageTransparentColor_)));
        auto* label = qobject_cast<QLabel*>(imageAffichee_);
        if (!label) {
            label = new QLabel(this);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->show();
            imageAffichee_ = label;
        }
        // The label is reused from one picture to the next. It stays 18 x 18 whatever the
        // picture's size, and the pixmap is not scaled.
        label->setPixmap(pixmap);
        label->resize(CoteBouton, CoteBouton);
    }
    Agencer();
}

Qt::Alignment TOLCustomPanelTitre::Alignment() const
{
    return label_ ? (label_->alignment() & Qt::AlignHorizontal_Mask) : Qt::AlignHCenter;
}

void TOLCustomPanelTitre::SetAlignment(Qt::Alignment valeur)
{
    // The vertical part of the value is dropped: the text stays at the top of its label, and
    // Agencer moves the whole label according to alignementVertical_.
    label_->setAlignment((valeur & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void TOLCustomPanelTitre::SetVerticalAlignment(TAlignementVertical valeur)
{
    alignementVertical_ = valeur;
    Agencer();
}

void TOLCustomPanelTitre::SetVertAutoSize(bool valeur)
{
    vertAutoSize_ = valeur;
    Agencer();
}

void TOLCustomPanelTitre::SetIdentifiantAide(const std::string& valeur)
{
    identifiantAide_ = valeur;
    // The title stays empty for an empty identifier or without an application, and the hint is
    // then cleared.
    std::string titre;
    if (!valeur.empty())
        if (TApplicationOstral* app = olpaneltitre::application())
            app->TitreFiche(valeur, titre);
    SetHintBoutonAide(titre);
}

void TOLCustomPanelTitre::SetHintBoutonAide(const std::string& valeur)
{
    hintBoutonAide_ = valeur;
    if (aide_)
        aide_->setToolTip(olpaneltitre::texteQt(valeur));
}

void TOLCustomPanelTitre::SetDegrade(bool valeur)
{
    degrade_ = valeur;
    update();
}

void TOLCustomPanelTitre::SetCouleurDebutDegrade(TColor valeur)
{
    couleurDebut_ = valeur;
    update();
}

void TOLCustomPanelTitre::SetCouleurFinDegrade(TColor valeur)
{
    couleurFin_ = valeur;
    update();
}

TColor TOLCustomPanelTitre::CouleurPolice() const
{
    return DepuisQColor(palette().color(QPalette::WindowText));
}

void TOLCustomPanelTitre::SetCouleurPolice(TColor valeur)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, VersQColor(valeur));
    setPalette(p);
}

// The same key may be added twice; BoutonSupplementaire and RetirerBouton then act on the first
// one in the list.
TOLFlatBoutonImage* TOLCustomPanelTitre::AjouterBouton(int position, const std::string& cle)
{
    auto* bouton = new TOLFlatBoutonImage(this);
    bouton->installEventFilter(this);
    bouton->show();
    // With two extra buttons, positions -1 and 2 append, while 0 and 1 insert before the button
    // now at that index.
    if (position < 0 || position >= static_cast<int>(supplementaires_.size()))
        supplementaires_.emplace_back(cle, bouton);
    else
        supplementaires_.insert(supplementaires_.begin() + position, {cle, bouton});
    Agencer();
    return bouton;
}

void TOLCustomPanelTitre::RetirerBouton(const std::string& cle)
{
    const auto trouve = std::find_if(supplementaires_.begin(), supplementaires_.end(),
                                     [&](const auto& e) { return e.first == cle; });
    if (trouve == supplementaires_.end())
        return;
    // The pointer is copied out first because erasing invalidates the iterator. The entry must be
    // gone before Agencer runs, or the removed button would still be in the list it goes through.
    TOLFlatBoutonImage* bouton = trouve->second;
    supplementaires_.erase(trouve);
    OterBouton(bouton);
    Agencer();
}

void TOLCustomPanelTitre::OterBouton(TOLFlatBoutonImage*& bouton)
{
    // Its click may be under way (a form's close that asks first, with a
    // loop of its own): it leaves the title at once and goes later.
    if (precedent_ == bouton)
        precedent_ = nullptr;
    LibererApresGestionnaires(bouton);
    bouton = nullptr;
}

TOLFlatBoutonImage* TOLCustomPanelTitre::BoutonSupplementaire(const std::string& cle) const
{
    for (const auto& [c, b] : supplementaires_)
        if (c == cle)
            return b;
    return nullptr;
}

// Horizontal places come first, because the caption's width decides its wrapped height, which may
// decide the band's height, on which the vertical places depend.
void TOLCustomPanelTitre::Agencer()
{
    using namespace olpaneltitre;
    // The resize below comes back here through resizeEvent, and the flag stops that inner call.
    // The label is still null when the constructor's setFont causes a font change event.
    if (agencementEnCours_ || !label_)
        return;
    agencementEnCours_ = true;
    const int W = width();
    int H = height();
    // The order of this list is the order on screen from the right edge: close, configuration,
    // help, the visible toggle button, then the extra ones.
    std::vector<QWidget*> boutons;
    for (QWidget* b : {static_cast<QWidget*>(fermer_), static_cast<QWidget*>(configuration_),
                       static_cast<QWidget*>(aide_)})
        if (b)
            boutons.push_back(b);
    if (basculeCours_) {
        QWidget* visible = afficherCoursSelection_ ? coursSelection_ : coursTous_;
        if (visible)
            boutons.push_back(visible);
    }
    for (const auto& e : supplementaires_)
        if (!e.second->isHidden())
            boutons.push_back(e.second);
    // In a band 200 wide with two buttons, these go to 174 and 148. With a picture the caption
    // then starts at 34 and is 148 - 26 - 8 = 114 wide, ending where the buttons' slots begin.
    int x = W;
    for (QWidget* b : boutons) {
        b->setGeometry(x - 26, b->y(), CoteBouton, CoteBouton);
        x = b->x();
    }
    int p = 0;
    if (imageAffichee_) {
        imageAffichee_->setGeometry(8, imageAffichee_->y(), CoteBouton, CoteBouton);
        p = 26;
    }
    const int largeurLabel = std::max(x - p - 8, 0);
    const QFontMetrics fm(label_->font());
    const QString texte = label_->text();
    const int hauteurLabel =
        texte.isEmpty() ? fm.height()
                        : fm.boundingRect(QRect(0, 0, std::max(largeurLabel, 1), 0), Qt::TextWordWrap, texte).height();
    label_->setGeometry(p + 8, label_->y(), largeurLabel, hauteurLabel);
    if (vertAutoSize_) {
        // One line of 14 pixels gives 22, the minimum; two lines of 14 give 36. H is updated as
        // well, since the vertical places below use it.
        const int h = std::max(hauteurLabel + 8, 22);
        if (h != H) {
            const int ancienne = H;
            resize(W, h);
            H = h;
            if (SurHauteurChange)
                SurHauteurChange(this, ancienne, h);
        }
    }
    int hautBoutons = 0;
    int hautLabel = 0;
    // For a band 40 high and a caption of 14, buttons and caption go to 2 and 4 for Haut, 20 and
    // 22 for Bas, 11 and 13 for Centre. The picture takes the buttons' height.
    switch (alignementVertical_) {
    case TAlignementVertical::Centre:
        hautLabel = (H - hauteurLabel) / 2;
        hautBoutons = (H - CoteBouton) / 2;
        break;
    case TAlignementVertical::Bas:
        hautBoutons = std::max(H - 20, 0);
        hautLabel = std::max(H - hauteurLabel - 4, 0);
        break;
    case TAlignementVertical::Haut:
        hautBoutons = std::min(H, 2);
        hautLabel = std::min(H, 4);
        break;
    }
    label_->move(label_->x(), hautLabel);
    for (QWidget* b : boutons)
        b->move(b->x(), hautBoutons);
    if (imageAffichee_)
        imageAffichee_->move(imageAffichee_->x(), hautBoutons);
    update();
    agencementEnCours_ = false;
}

void TOLCustomPanelTitre::PeindreFond(QPainter& peintre)
{
    TOLCustomPanelArrondi::PeindreFond(peintre);
    // The gradient is laid over the plain colour, before the base class's paintEvent draws the
    // outline.
    if (degrade_)
        TOLDessinerObjet::Degrade(peintre, rect(), true, {couleurDebut_, couleurFin_});
}

void TOLCustomPanelTitre::resizeEvent(QResizeEvent* evenement)
{
    TOLCustomPanelArrondi::resizeEvent(evenement);
    Agencer();
}

void TOLCustomPanelTitre::changeEvent(QEvent* evenement)
{
    TOLCustomPanelArrondi::changeEvent(evenement);
    // The band's new state is passed on to what it holds through transmetteur_.
    if (evenement->type() == QEvent::EnabledChange)
        Transmettre(isEnabled());
    if (evenement->type() == QEvent::FontChange)
        Agencer();
}

void TOLCustomPanelTitre::mouseReleaseEvent(QMouseEvent* evenement)
{
    TOLCustomPanelArrondi::mouseReleaseEvent(evenement);
    // A press that is dragged off the band and released outside does not count as a click.
    if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()) && OnClick)
        OnClick();
}

bool TOLCustomPanelTitre::eventFilter(QObject* objet, QEvent* evenement)
{
    auto* controle = qobject_cast<QWidget*>(objet);
    if (controle && controle->parentWidget() == this) {
        switch (evenement->type()) {
        case QEvent::ToolTip:
            // The band shows its buttons' hints in its own bubbles.
            return true;
        case QEvent::Enter:
            // The button's centre, in band coordinates, stands for the mouse position.
            ControleSousSouris(controle->x() + controle->width() / 2, controle->y() + controle->height() / 2);
            break;
        case QEvent::Leave:
            // No child contains (-1, -1), so this clears the tracking and closes the bubble. When
            // another button is already tracked, a late Leave must not close that one's hint.
            if (precedent_ == controle)
                ControleSousSouris(-1, -1);
            break;
        default:
            break;
        }
    }
    return TOLCustomPanelArrondi::eventFilter(objet, evenement);
}

QWidget* TOLCustomPanelTitre::ControleAPosition(int x, int y) const
{
    const QObjectList& enfants = children();
    // Later children lie above earlier ones unless restacked, so the search runs backwards to find
    // the top one first.
    for (auto it = enfants.rbegin(); it != enfants.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (w && !w->isHidden() && w->isEnabled() && !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            w->geometry().contains(x, y))
            return w;
    }
    return nullptr;
}

bool TOLCustomPanelTitre::ControleSousSouris(int x, int y)
{
    QWidget* c = ControleAPosition(x, y);
    // Staying on the same child lets the running timers and the open bubble go on; any change
    // stops them and starts the wait anew. Leaving for no child starts nothing.
    if (c == precedent_)
        return false;
    timerHint_.stop();
    timerMasquage_.stop();
    RelacherBulle();
    precedent_ = c;
    if (c)
        timerHint_.start();
    return true;
}

void TOLCustomPanelTitre::SurTimerHint()
{
    timerHint_.stop();
    const QPoint curseur = QCursor::pos();
    const QPoint local = mapFromGlobal(curseur);
    // The child is looked up again under the cursor as it is now; precedent_ serves only when
    // nothing is found there.
    QWidget* c = ControleAPosition(local.x(), local.y());
    if (!c)
        c = precedent_;
    if (!c || c->isHidden() || c->toolTip().isEmpty())
        return;
    timerMasquage_.start();
    auto donnees = std::make_unique<TOLHintData>();
    donnees->Proprietes = &proprietesHint_;
    donnees->Controle = c;
    // The old bubble goes before the new one is created, so two are never shown together.
    RelacherBulle();
    bulle_ = CreerHint(ClasseHint);
    bulle_->Couleur = QToolTip::palette().color(QPalette::ToolTipBase);
    const std::string texte = platform::utf8ToWindows1252(c->toolTip().toStdString());
    QRect r = bulle_->CalcHintRect(250, texte, donnees.get());
    // The computed rectangle is shifted by the cursor's screen position, so the bubble opens
    // relative to the mouse.
    r.translate(curseur);
    bulle_->ActivateHintData(r, texte, std::move(donnees));
}

void TOLCustomPanelTitre::SurTimerMasquage()
{
    timerMasquage_.stop();
    RelacherBulle();
}

void TOLCustomPanelTitre::RelacherBulle()
{
    bulle_.reset();
}
