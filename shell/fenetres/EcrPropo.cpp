/*
 * Builds and shows the about box. The constructor lays every text out at fixed positions, then
 * hides the lines whose text came back empty, and the captions and heading that would stand alone.
 * A left click on either link label passes through the form's event filter to its click handler,
 * which hands the address to the replaceable function of OuvrirLien. When that function is empty
 * or returns false, a message gives the user the address instead.
 */
#include "shell/fenetres/EcrPropo.h"

#include "dataclient/SupVersion.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/controles/OLbsSkinCtrls.h"

#include <QDesktopServices>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// The font size is in pixels, like the positions, so text and layout stay in proportion whatever
// the screen's font resolution. The label fits its text on return; a later change of font or text
// needs another adjustSize.
QLabel* etiquette(QWidget* parent, int x, int y, int taille, QColor couleur, const QString& texte)
{
    auto* l = new QLabel(texte, parent);
    QFont f("Arial");
    f.setPixelSize(taille);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, couleur);
    l->setPalette(p);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The maker's lines: a text the language module does not give is no line.
QString ligne(std::string_view cle) { return TexteCleDonneQ(cle); }

// The address could not be handed to a program of the desktop: the user is
// told so, with the address to open himself.
void signalerLienNonOuvert(const std::string& texte, const QString& adresse)
{
    AfficherMessage(true, texte + "\r\n" + DepuisQString(adresse), TexteCle("SupConstA_propos2"),
                    GMStandard, MDBOk);
}

// Replaces the size etiquette fitted to the text: a long line now wraps at the given width, and
// what goes beyond the height is cut off.
void taille(QLabel* l, int largeur, int hauteur)
{
    l->setWordWrap(true);
    l->resize(largeur, hauteur);
}

} // namespace

QImage LogoAPropos(int largeur, int hauteur)
{
    // A new QImage holds undefined pixels, so the gradient has to cover the whole rectangle before
    // the half-transparent grid and blocks are blended over it.
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient degrade(0, 0, 0, hauteur);
    degrade.setColorAt(0, QColor(102, 102, 153));
    degrade.setColorAt(1, QColor(40, 40, 90));
    p.fillRect(image.rect(), degrade);
    // A timetable grid, then the product's name.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // At 340 x 120 this gives eleven vertical lines, x = 20 to 320, and six horizontal ones, y =
    // 10 to 110. The three blocks below have fixed places meant for a picture of about that size.
    for (int x = 20; x < largeur; x += 30)
        p.drawLine(x, 10, x, hauteur - 10);
    for (int y = 10; y < hauteur; y += 20)
        p.drawLine(10, y, largeur - 10, y);
    p.fillRect(QRect(50, 30, 28, 38), QColor(255, 200, 60, 200));
    p.fillRect(QRect(140, 50, 28, 18), QColor(120, 220, 140, 200));
    p.fillRect(QRect(230, 30, 28, 58), QColor(240, 120, 120, 200));
    QFont f("Arial");
    f.setPixelSize(32);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, "QUARZEL");
    return image;
}

// Returns a reference to one function shared by all boxes, built at the first call: assigning to
// it changes what every later click does.
std::function<bool(const QString&)>& TAboutBox::OuvrirLien()
{
    static std::function<bool(const QString&)> ouvrir = [](const QString& adresse) {
        const QUrl url(adresse, QUrl::StrictMode);
        const QString schema = url.scheme().toLower();
        // An address without a scheme, such as a bare host name, has an empty one and is refused
        // here.
        if (!url.isValid() || (schema != "http" && schema != "https" && schema != "mailto"))
            return false;
        return QDesktopServices::openUrl(url);
    };
    return ouvrir;
}

TAboutBox::TAboutBox(QWidget* parent) : TOLSkinFormArrondie(parent)
{
    SetCaption(TexteCle("SupConstA_propos2"));
    setWindowTitle(TexteCleQ("SupConstA_propos2"));
    SetAide(false);
    SetConfiguration(false);
    SetFermer(true);
    OnBoutonFermerTitreClick = [this] { done(2); };
    SetClientWidth(345);
    SetClientHeight(410);
    // The client area: the logo, then the texts, on the form's colour.
    auto* client = new QWidget(this);
    // Read once, so after the client size is set: no layout makes this area follow a later resize.
    client->setGeometry(contentsRect());
    ImageLogo = new QLabel(client);
    ImageLogo->setGeometry(0, 0, 340, 120);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setPixmap(QPixmap::fromImage(LogoAPropos(340, 120)));

    auto* panneau = new QWidget(client);
    panneau->setGeometry(0, 120, 345, 254);
    const QColor bleuGris(102, 102, 153), noir(Qt::black), bleu(0, 0, 160), lien(Qt::blue);
    TypeVersion version;
    InitialiserVersion(version);
    ProductName = etiquette(panneau, 10, 10, 15, bleuGris, VersQString(TexteVersion(version, 4, false, true)));
    // The s ends the hexadecimal escape, since it is no hexadecimal digit: the key holds the
    // single byte E9 there.
    Version = etiquette(panneau, 10, 31, 12, bleuGris,
                        TexteCleQ("SupConstVersion1") + " " + TexteCleQ("SupConstR\xE9seau1"));
    Commentaires = etiquette(panneau, 10, 84, 11, noir, ligne("EcrPropoCommentaire"));
    taille(Commentaires, 265, 21);
    Societe = etiquette(panneau, 20, 105, 13, bleu, ligne("EcrPropoSociete"));
    taille(Societe, 265, 17);
    BoitePostale = etiquette(panneau, 20, 121, 12, noir, ligne("EcrPropoBPost"));
    taille(BoitePostale, 265, 17);
    Ville = etiquette(panneau, 20, 137, 12, noir, ligne("EcrPropoVille"));
    taille(Ville, 265, 17);
    Telephone = etiquette(panneau, 20, 160, 12, noir, ligne("EcrPropoTelephone"));
    taille(Telephone, 317, 17);
    Fax = etiquette(panneau, 20, 176, 12, noir, ligne("EcrPropoFax"));
    taille(Fax, 208, 17);
    Fax2 = etiquette(panneau, 20, 192, 12, noir, ligne("EcrPropoFax2"));
    Label2 = etiquette(panneau, 20, 217, 12, noir, ligne("EcrPropoEmail"));
    LabelEMail = etiquette(panneau, 0, 217, 12, lien, ligne("EcrPropoLabelEMail"));
    Label1 = etiquette(panneau, 20, 233, 12, noir, ligne("EcrPropoWeb"));
    LabelWeb = etiquette(panneau, 0, 233, 12, lien, ligne("EcrPropoLabelWeb"));
    // A QLabel sends no signal for a plain click, so the form watches both links through its event
    // filter. Underlining changes the font, hence the new adjustSize before the links are placed.
    for (QLabel* l : {LabelEMail, LabelWeb}) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        l->adjustSize();
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    // Each link 5 pixels right of its caption, whatever the caption's width.
    LabelWeb->move(Label1->x() + Label1->width() + 5, Label1->y());
    // A caption 40 pixels wide at x = 20 puts its link at x = 65.
    LabelEMail->move(Label2->x() + Label2->width() + 5, Label2->y());
    // Without a postal box the company name drops from y = 105 to 121, directly above the city at
    // 137, so that no gap is left.
    if (BoitePostale->text().isEmpty()) {
        BoitePostale->hide();
        Societe->move(Societe->x(), BoitePostale->y());
    }
    // A contact the language module does not give is not shown, nor the
    // caption of a link without its address.
    for (QLabel* l : {Commentaires, Societe, Ville, Telephone, Fax, Fax2, LabelEMail, LabelWeb})
        if (l->text().isEmpty())
            l->hide();
    // The test is isHidden, not isVisible: before the form is shown no label is visible, whereas
    // isHidden is true only for those hidden above.
    if (LabelEMail->isHidden())
        Label2->hide();
    if (LabelWeb->isHidden())
        Label1->hide();
    // The heading asks the reader to get in touch: it goes with a way to do
    // so (a postal box, a number, an address), never over a name and a city
    // alone.
    bool contact = false;
    // The postal box was hidden earlier when empty; the company and the city are left out, as they
    // do not count as contacts.
    for (QLabel* l : {BoitePostale, Telephone, Fax, Fax2, LabelEMail, LabelWeb})
        contact = contact || !l->isHidden();
    if (!contact)
        Commentaires->hide();

    OkButton = new TOLbsSkinButton(client);
    OkButton->SetCharteGraphique(false);
    OkButton->SetCaption(TexteCleQ("SupConstFermer1"));
    OkButton->setGeometry(266, 381, 75, 25);
    OkButton->SetDefault(true);
    OkButton->SetCancel(true);
    OkButton->SetModalResult(mrCancel);
}

// The type is tested first because the cast to QMouseEvent is valid only for a mouse event. The
// event still goes on to the base class.
bool TAboutBox::eventFilter(QObject* objet, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (objet == LabelWeb)
            LabelWebClick();
        else if (objet == LabelEMail)
            LabelEMailClick();
    }
    return TOLSkinFormArrondie::eventFilter(objet, e);
}

void TAboutBox::LabelWebClick()
{
    // Calling an empty std::function would throw, so it is tested before the call.
    if (!OuvrirLien() || !OuvrirLien()(LabelWeb->text()))
        signalerLienNonOuvert(TexteCle("EcrPropoErreurOuvertureWeb"), LabelWeb->text());
}

void TAboutBox::LabelEMailClick()
{
    // The label shows the bare address; the mailto scheme is added only for opening, and the
    // message repeats the address without it.
    if (!OuvrirLien() || !OuvrirLien()("mailto:" + LabelEMail->text()))
        signalerLienNonOuvert(TexteCle("EcrPropoErreurOuvertureEMail"), LabelEMail->text());
}

void AfficherAPropos(QWidget* parent)
{
    // Where no modal loop may run, the box is neither built nor shown, and the caller is not told.
    if (!platform::MessageLoop::modalLoopAllowed())
        return;
    TAboutBox boite(parent);
    boite.exec();
}
