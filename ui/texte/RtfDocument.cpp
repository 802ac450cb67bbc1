#include "ui/texte/RtfDocument.h"

#include "platform/CodePage.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QHash>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <map>
#include <vector>

namespace rtf {
namespace {

constexpr double TwipsParPixel = 15.0;
// The largest size of a picture, in twips (\picwgoal, \pichgoal): about
// 17 metres.
constexpr int TailleImageMax = 1000000;
// Width given to a column whose row does not say it (1.25 inch).
constexpr int LargeurColonneDefaut = 1800;
constexpr int DemiPointsDefaut = 24;

// ---------------------------------------------------------------------------
// The document as read, before it is built: paragraphs and tables in order.

struct Segment {
    QString Texte; // one object replacement character for a picture
    QTextCharFormat Format;
};

struct Paragraphe {
    QTextBlockFormat Bloc;
    QTextCharFormat Marque; // the format of the paragraph mark
    std::vector<Segment> Segments;
};

struct Rangee {
    std::vector<std::vector<Paragraphe>> Cellules;
    std::vector<int> Bords; // \cellx, twips from the left
};

struct Tableau {
    std::vector<Rangee> Rangees;
};

// ---------------------------------------------------------------------------
// Reader state, kept per group.

enum class Destination : std::uint8_t { Texte, TableFontes, TableCouleurs, Ignoree, InstructionChamp, Image };

struct EtatCaractere {
    int Fonte = -1; // \f; -1 for \deff
    int DemiPoints = DemiPointsDefaut;
    bool Gras = false;
    bool Italique = false;
    bool Souligne = false;
    int Couleur = 0; // index in the colour table; 0 is the automatic colour
    int Fond = 0;
    bool operator==(const EtatCaractere&) const = default;
};

struct EtatParagraphe {
    Qt::Alignment Alignement = Qt::AlignLeft;
    int Gauche = 0; // twips
    int Droite = 0;
    int Premiere = 0;
    bool DansTableau = false;
};

struct Groupe {
    EtatCaractere Car;
    EtatParagraphe Par;
    Destination Dest = Destination::Texte;
    int SautUnicode = 1; // \uc
    int Champ = -1;      // index of the field this group belongs to
    QString Lien;        // the link of a field result
    bool OuvreImage = false;
};

struct ImageLue {
    enum Type : std::uint8_t { Aucun, Png, Jpeg } Type = Aucun;
    QByteArray Octets;
    int DemiOctet = -1; // pending high nibble
    int LargeurVoulue = 0; // \picwgoal, twips
    int HauteurVoulue = 0;
    int EchelleX = 100;
    int EchelleY = 100;
};

bool EstLettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool EstChiffre(char c) { return c >= '0' && c <= '9'; }

int ValeurHexa(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters that would change the structure of a QTextDocument if put
// into its text (block and frame separators, object markers) or that have
// no place in a paragraph.
bool CaractereAdmis(char16_t c)
{
    if (c < 0x20)
        return c == u'\t';
    return c != 0x2029 && c != 0xFFFC && c != 0xFDD0 && c != 0xFDD1 && c != 0xFFFE && c != 0xFFFF;
}

// The destinations that are read as text although they are groups of
// their own, and those that are skipped whole.
enum class GenreMot : std::uint8_t { Autre, DestinationTexte, DestinationIgnoree };

GenreMot Genre(std::string_view mot)
{
    static const std::array<std::string_view, 3> texte = {"shppict", "fldrslt", "field"};
    static const std::array<std::string_view, 34> ignorees = {
        "stylesheet", "info",      "header",   "headerl",  "headerr",  "headerf",  "footer",   "footerl",
        "footerr",    "footerf",   "footnote", "annotation", "nonshppict", "xe",   "tc",       "txe",
        "rxe",        "pn",        "pntxta",   "pntxtb",   "template", "listtable", "listoverridetable",
        "revtbl",     "rsidtbl",   "filetbl",  "pgdsctbl", "latentstyles", "themedata", "colorschememapping",
        "datastore",  "objdata",   "shpinst",  "docvar"};
    for (auto m : texte)
        if (m == mot)
            return GenreMot::DestinationTexte;
    for (auto m : ignorees)
        if (m == mot)
            return GenreMot::DestinationIgnoree;
    return GenreMot::Autre;
}

bool EstDestinationConnue(std::string_view mot)
{
    return Genre(mot) != GenreMot::Autre || mot == "fonttbl" || mot == "colortbl" || mot == "pict" ||
           mot == "fldinst";
}

// The target of a HYPERLINK field instruction; empty for other fields.
QString CibleLien(const QString& instruction)
{
    const QString t = instruction.trimmed();
    if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString cible;
    QString ancre;
    bool aAncre = false;
    bool attendAncre = false;
    bool sauteArgument = false;
    qsizetype i = 9;
    while (i < t.size()) {
        if (t[i].isSpace()) {
            ++i;
            continue;
        }
        QString argument;
        bool interrupteur = false;
        if (t[i] == u'"') {
            const qsizetype fin = t.indexOf(u'"', i + 1);
            argument = t.mid(i + 1, fin < 0 ? -1 : fin - i - 1);
            i = fin < 0 ? t.size() : fin + 1;
        } else {
            qsizetype fin = i;
            while (fin < t.size() && !t[fin].isSpace())
                ++fin;
            argument = t.mid(i, fin - i);
            interrupteur = argument.startsWith(u'\\');
            i = fin;
        }
        if (interrupteur) {
            const QString nom = argument.mid(1).toLower();
            attendAncre = nom == QLatin1String("l");
            sauteArgument = nom == QLatin1String("o") || nom == QLatin1String("t");
            continue;
        }
        if (attendAncre) {
            ancre = argument;
            aAncre = true;
            attendAncre = false;
        } else if (sauteArgument) {
            sauteArgument = false;
        } else if (cible.isEmpty()) {
            cible = argument;
        }
    }
    if (aAncre)
        cible += u'#' + ancre;
    // A quote cannot be written back inside the quoted target.
    cible.replace(u'"', QLatin1String("%22"));
    return cible;
}

bool TailleEcriteDepasse(const QTextDocument& document, std::size_t limite);

class Lecteur {
public:
    Lecteur(std::string_view texte, QTextDocument& document) : texte_(texte), document_(document) {}

    ResultatLecture Lire();

private:
    Groupe& Haut() { return pile_.back(); }
    void MotDeControle(std::string_view mot, bool aParametre, int parametre);
    void Symbole(char c);
    void Caractere(char16_t c);
    void AjouterCaracteres(QLatin1StringView texte);
    void Octet(unsigned char b);
    void FinGroupe();
    void FinParagraphe();
    void FinCellule();
    void FinRangee();
    void FermerTableau();
    void AjouterTexte(const QString& texte, const QTextCharFormat& format);
    void AjouterImage();
    QTextCharFormat FormatCaractere();
    QTextCharFormat FormatMarque();
    QTextBlockFormat FormatBloc();
    QTextCharFormat ConstruireFormatCaractere() const;
    void TablesChangees() { ++generationTables_; }
    bool SauterUnCaractere();
    ResultatLecture Analyser();
    void Poser(const Paragraphe& p);
    void PoserTableau(const Tableau& t);
    Paragraphe ParagrapheVide();

    std::string_view texte_;
    QTextDocument& document_;
    std::size_t pos_ = 0;
    std::vector<Groupe> pile_;
    bool etoile_ = false;
    int aSauter_ = 0; // \uN fallback characters still to skip
    // The last segment was made in the current state: text goes on in it.
    bool suite_ = false;

    int fonteDefaut_ = 0;
    std::map<int, QString> fontes_;
    int fonteCourante_ = 0;
    QString nomFonte_;
    std::vector<QColor> couleurs_;
    int rouge_ = 0, vert_ = 0, bleu_ = 0;
    bool couleurDonnee_ = false;

    std::vector<QString> champs_; // field instructions
    ImageLue image_;
    int images_ = 0;

    // The formats of the current state, made again only when the state or
    // the tables it names change: paragraphs and runs share them.
    int generationTables_ = 0;
    struct CacheCaractere {
        bool Valide = false;
        EtatCaractere Etat;
        QString Lien;
        int Generation = 0;
        QTextCharFormat Format;
    };
    CacheCaractere cacheCaractere_;
    CacheCaractere cacheMarque_;
    bool blocValide_ = false;
    EtatParagraphe etatBloc_;
    QTextBlockFormat formatBloc_;

    // The document is built as it is read: a paragraph goes in at its mark,
    // a table once its last row is read.
    QTextCursor curseur_;
    bool libre_ = true;      // the cursor's block is empty and waits for the next paragraph
    bool rien_ = true;       // nothing has gone into the document yet
    bool apresTableau_ = false; // the last thing that went in is a table
    // The least the written form of the tables read so far takes: each cell
    // of the grid is written with its own \cell.
    std::size_t tailleCellules_ = 0;
    bool tropDeCellules_ = false;

    Paragraphe courant_;
    std::vector<Paragraphe> cellule_;
    Rangee rangee_;
    std::vector<int> bords_;
    Tableau tableau_;
};

QTextCharFormat Lecteur::FormatCaractere()
{
    const Groupe& g = pile_.back();
    CacheCaractere& c = cacheCaractere_;
    if (!c.Valide || !(c.Etat == g.Car) || c.Lien != g.Lien || c.Generation != generationTables_) {
        c.Format = ConstruireFormatCaractere();
        c.Etat = g.Car;
        c.Lien = g.Lien;
        c.Generation = generationTables_;
        c.Valide = true;
    }
    return c.Format;
}

// The format of a paragraph mark: the characters' without the link.
QTextCharFormat Lecteur::FormatMarque()
{
    const Groupe& g = pile_.back();
    CacheCaractere& c = cacheMarque_;
    if (!c.Valide || !(c.Etat == g.Car) || c.Lien != g.Lien || c.Generation != generationTables_) {
        c.Format = FormatCaractere();
        c.Format.clearProperty(QTextFormat::AnchorHref);
        c.Format.clearProperty(QTextFormat::IsAnchor);
        c.Etat = g.Car;
        c.Lien = g.Lien;
        c.Generation = generationTables_;
        c.Valide = true;
    }
    return c.Format;
}

QTextCharFormat Lecteur::ConstruireFormatCaractere() const
{
    const Groupe& g = pile_.back();
    const EtatCaractere& e = g.Car;
    QTextCharFormat f;
    const auto fonte = fontes_.find(e.Fonte < 0 ? fonteDefaut_ : e.Fonte);
    if (fonte != fontes_.end() && !fonte->second.isEmpty())
        f.setFontFamilies(QStringList{fonte->second});
    f.setFontPointSize(e.DemiPoints / 2.0);
    f.setFontWeight(e.Gras ? QFont::Bold : QFont::Normal);
    f.setFontItalic(e.Italique);
    f.setFontUnderline(e.Souligne || !g.Lien.isEmpty());
    if (e.Couleur > 0 && static_cast<std::size_t>(e.Couleur) < couleurs_.size() && couleurs_[e.Couleur].isValid())
        f.setForeground(couleurs_[e.Couleur]);
    if (e.Fond > 0 && static_cast<std::size_t>(e.Fond) < couleurs_.size() && couleurs_[e.Fond].isValid())
        f.setBackground(couleurs_[e.Fond]);
    if (!g.Lien.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(g.Lien);
    }
    return f;
}

QTextBlockFormat Lecteur::FormatBloc()
{
    const EtatParagraphe& p = pile_.back().Par;
    if (blocValide_ && etatBloc_.Alignement == p.Alignement && etatBloc_.Gauche == p.Gauche &&
        etatBloc_.Droite == p.Droite && etatBloc_.Premiere == p.Premiere)
        return formatBloc_;
    QTextBlockFormat f;
    f.setAlignment(p.Alignement);
    f.setLeftMargin(p.Gauche / TwipsParPixel);
    f.setRightMargin(p.Droite / TwipsParPixel);
    f.setTextIndent(p.Premiere / TwipsParPixel);
    formatBloc_ = f;
    etatBloc_ = p;
    blocValide_ = true;
    return f;
}

void Lecteur::AjouterTexte(const QString& texte, const QTextCharFormat& format)
{
    auto& segments = courant_.Segments;
    if (!segments.empty() && !segments.back().Format.isImageFormat() && segments.back().Format == format)
        segments.back().Texte += texte;
    else
        segments.push_back({texte, format});
}

bool Lecteur::SauterUnCaractere()
{
    if (aSauter_ <= 0)
        return false;
    --aSauter_;
    return true;
}

// Text that stands for itself (printable ASCII, Windows-1252 as it is).
bool EstTexteSimple(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }

void Lecteur::AjouterCaracteres(QLatin1StringView texte)
{
    if (suite_ && !courant_.Segments.empty()) {
        courant_.Segments.back().Texte += texte;
    } else {
        AjouterTexte(QString(texte), FormatCaractere());
        suite_ = true;
    }
}

void Lecteur::Caractere(char16_t c)
{
    Groupe& g = Haut();
    switch (g.Dest) {
    case Destination::Texte:
        if (!CaractereAdmis(c))
            break;
        if (suite_ && !courant_.Segments.empty()) {
            courant_.Segments.back().Texte += QChar(c);
        } else {
            AjouterTexte(QString(QChar(c)), FormatCaractere());
            suite_ = true;
        }
        break;
    case Destination::TableFontes:
        if (c == u';') {
            fontes_[fonteCourante_] = nomFonte_.trimmed();
            nomFonte_.clear();
            TablesChangees();
        } else if (c >= 0x20 && c != 0x2028 && CaractereAdmis(c)) {
            nomFonte_ += QChar(c);
        }
        break;
    case Destination::TableCouleurs:
        if (c == u';') {
            couleurs_.push_back(couleurDonnee_ ? QColor(rouge_, vert_, bleu_) : QColor());
            TablesChangees();
            rouge_ = vert_ = bleu_ = 0;
            couleurDonnee_ = false;
        }
        break;
    case Destination::InstructionChamp:
        // Only what a link target written back can hold.
        if (c == u'\t')
            c = u' ';
        if (g.Champ >= 0 && c >= 0x20 && c != 0x2028 && CaractereAdmis(c) &&
            champs_[static_cast<std::size_t>(g.Champ)].size() < 4096)
            champs_[static_cast<std::size_t>(g.Champ)] += QChar(c);
        break;
    case Destination::Image:
    case Destination::Ignoree:
        break;
    }
}

void Lecteur::Octet(unsigned char b)
{
    if (Haut().Dest == Destination::Image) {
        const int v = ValeurHexa(static_cast<char>(b));
        if (v < 0)
            return;
        if (image_.DemiOctet < 0) {
            image_.DemiOctet = v;
        } else {
            image_.Octets.append(static_cast<char>((image_.DemiOctet << 4) | v));
            image_.DemiOctet = -1;
        }
        return;
    }
    if (b == '\r' || b == '\n' || b == 0)
        return;
    if (SauterUnCaractere())
        return;
    Caractere(platform::windows1252ToUnicode(b));
}

void Lecteur::FinParagraphe()
{
    courant_.Bloc = FormatBloc();
    courant_.Marque = FormatMarque();
    if (Haut().Par.DansTableau) {
        cellule_.push_back(std::move(courant_));
        courant_ = Paragraphe{};
    } else {
        FermerTableau();
        Poser(courant_);
        courant_.Segments.clear();
    }
}

void Lecteur::FinCellule()
{
    courant_.Bloc = FormatBloc();
    courant_.Marque = FormatMarque();
    cellule_.push_back(std::move(courant_));
    courant_ = Paragraphe{};
    rangee_.Cellules.push_back(std::move(cellule_));
    cellule_.clear();
}

void Lecteur::FinRangee()
{
    // Text between the last \cell and \row makes one more cell.
    if (!cellule_.empty() || !courant_.Segments.empty())
        FinCellule();
    courant_ = Paragraphe{};
    if (rangee_.Cellules.empty())
        return;
    rangee_.Bords = bords_;
    tableau_.Rangees.push_back(std::move(rangee_));
    rangee_ = Rangee{};
}

void Lecteur::FermerTableau()
{
    if (!cellule_.empty() || !rangee_.Cellules.empty()) {
        // A row left open: its cells still belong to the table.
        if (!cellule_.empty()) {
            rangee_.Cellules.push_back(std::move(cellule_));
            cellule_.clear();
        }
        rangee_.Bords = bords_;
        tableau_.Rangees.push_back(std::move(rangee_));
        rangee_ = Rangee{};
    }
    if (!tableau_.Rangees.empty()) {
        PoserTableau(tableau_);
        tableau_ = Tableau{};
    }
}

// A paragraph in the plain formats: before a table that would open the
// document (a QTextDocument cannot start with a table; it will be written
// so), and in the cells that a row leaves out.
Paragraphe Lecteur::ParagrapheVide()
{
    pile_.push_back(Groupe{});
    Paragraphe vide;
    vide.Bloc = FormatBloc();
    vide.Marque = FormatMarque();
    pile_.pop_back();
    return vide;
}

void Lecteur::Poser(const Paragraphe& p)
{
    if (libre_) {
        curseur_.setBlockFormat(p.Bloc);
        curseur_.setBlockCharFormat(p.Marque);
    } else {
        curseur_.insertBlock(p.Bloc, p.Marque);
    }
    for (const Segment& s : p.Segments) {
        if (s.Format.isImageFormat())
            curseur_.insertImage(s.Format.toImageFormat());
        else
            curseur_.insertText(s.Texte, s.Format);
    }
    libre_ = false;
    rien_ = false;
    apresTableau_ = false;
}

void Lecteur::PoserTableau(const Tableau& t)
{
    if (rien_)
        Poser(ParagrapheVide());
    std::size_t colonnes = 1;
    const Rangee* modele = &t.Rangees.front();
    for (const Rangee& r : t.Rangees) {
        if (r.Cellules.size() > colonnes)
            colonnes = r.Cellules.size();
        if (r.Bords.size() > modele->Bords.size())
            modele = &r;
    }
    colonnes = std::min<std::size_t>(colonnes, 64);
    // Each cell of the grid, read or not, is written: a table whose written
    // form alone passes the limit is not built.
    tailleCellules_ += t.Rangees.size() * colonnes * (sizeof "\\cell" - 1);
    if (tailleCellules_ > kTailleMax) {
        tropDeCellules_ = true;
        return;
    }
    QTextTableFormat format;
    QList<QTextLength> largeurs;
    int gauche = 0;
    for (std::size_t i = 0; i < colonnes; ++i) {
        int bord = i < modele->Bords.size() ? modele->Bords[i] : gauche + LargeurColonneDefaut;
        if (bord <= gauche)
            bord = gauche + LargeurColonneDefaut;
        largeurs.append(QTextLength(QTextLength::FixedLength, (bord - gauche) / TwipsParPixel));
        gauche = bord;
    }
    format.setColumnWidthConstraints(largeurs);
    QTextTable* tableau = curseur_.insertTable(static_cast<int>(t.Rangees.size()), static_cast<int>(colonnes), format);
    const Paragraphe vide = ParagrapheVide();
    for (std::size_t r = 0; r < t.Rangees.size(); ++r) {
        const auto& cellules = t.Rangees[r].Cellules;
        for (std::size_t c = 0; c < colonnes; ++c) {
            curseur_ = tableau->cellAt(static_cast<int>(r), static_cast<int>(c)).firstCursorPosition();
            libre_ = true;
            if (c >= cellules.size() || cellules[c].empty()) {
                Poser(vide);
                continue;
            }
            for (const Paragraphe& p : cellules[c])
                Poser(p);
        }
    }
    curseur_ = tableau->lastCursorPosition();
    curseur_.movePosition(QTextCursor::NextBlock);
    libre_ = true;
    apresTableau_ = true;
}

void Lecteur::AjouterImage()
{
    ImageLue image = std::move(image_);
    image_ = ImageLue{};
    const QByteArray& o = image.Octets;
    const bool png = image.Type == ImageLue::Png && o.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = image.Type == ImageLue::Jpeg && o.startsWith("\xFF\xD8\xFF");
    if (!png && !jpeg)
        return;
    const QString nom = QStringLiteral("rtf-image-%1.%2").arg(++images_).arg(png ? "png" : "jpg");
    document_.addResource(QTextDocument::ImageResource, QUrl(nom), o);
    QTextImageFormat f;
    const QTextCharFormat autour = FormatCaractere();
    f.setName(nom);
    if (autour.isAnchor()) {
        f.setAnchor(true);
        f.setAnchorHref(autour.anchorHref());
    }
    const int ex = std::clamp(image.EchelleX, 1, 10000);
    const int ey = std::clamp(image.EchelleY, 1, 10000);
    QSize naturelle;
    if ((image.LargeurVoulue <= 0 && ex != 100) || (image.HauteurVoulue <= 0 && ey != 100)) {
        QBuffer tampon;
        tampon.setData(o);
        naturelle = QImageReader(&tampon).size();
    }
    // Sizes are kept to the twip, as they are written, from one twip to the
    // largest goal read: a scale may bring one below a twip (written 0, it
    // would read back as no size) or beyond the largest (it would read back
    // smaller).
    const auto pixels = [](double twips) {
        return static_cast<double>(std::clamp<long long>(std::llround(twips), 1, TailleImageMax)) / TwipsParPixel;
    };
    if (image.LargeurVoulue > 0)
        f.setWidth(pixels(image.LargeurVoulue * ex / 100.0));
    else if (ex != 100 && naturelle.isValid())
        f.setWidth(pixels(naturelle.width() * TwipsParPixel * ex / 100.0));
    if (image.HauteurVoulue > 0)
        f.setHeight(pixels(image.HauteurVoulue * ey / 100.0));
    else if (ey != 100 && naturelle.isValid())
        f.setHeight(pixels(naturelle.height() * TwipsParPixel * ey / 100.0));
    courant_.Segments.push_back({QString(QChar::ObjectReplacementCharacter), f});
    suite_ = false;
}

void Lecteur::FinGroupe()
{
    suite_ = false;
    const Groupe g = pile_.back();
    pile_.pop_back();
    aSauter_ = 0;
    if (g.OuvreImage)
        AjouterImage();
    if (g.Dest == Destination::TableFontes && !nomFonte_.isEmpty() && !pile_.empty() &&
        pile_.back().Dest == Destination::TableFontes) {
        // An entry closed without its semicolon.
        fontes_[fonteCourante_] = nomFonte_.trimmed();
        nomFonte_.clear();
        TablesChangees();
    }
}

void Lecteur::MotDeControle(std::string_view mot, bool aParametre, int parametre)
{
    Groupe& g = Haut();
    const bool etoile = etoile_;
    etoile_ = false;
    suite_ = false;

    if (g.Dest == Destination::Ignoree)
        return;
    if (aSauter_ > 0 && mot != "bin") {
        // A control word stands for one fallback character.
        --aSauter_;
        return;
    }

    // Destinations.
    if (mot == "fonttbl") {
        g.Dest = Destination::TableFontes;
        return;
    }
    if (mot == "colortbl") {
        g.Dest = Destination::TableCouleurs;
        couleurs_.clear();
        TablesChangees();
        return;
    }
    if (mot == "pict") {
        if (g.Dest == Destination::Texte) {
            g.Dest = Destination::Image;
            g.OuvreImage = true;
            image_ = ImageLue{};
        } else {
            g.Dest = Destination::Ignoree;
        }
        return;
    }
    if (mot == "field") {
        champs_.emplace_back();
        g.Champ = static_cast<int>(champs_.size()) - 1;
        return;
    }
    if (mot == "fldinst") {
        g.Dest = g.Champ >= 0 ? Destination::InstructionChamp : Destination::Ignoree;
        return;
    }
    if (mot == "fldrslt") {
        if (g.Champ >= 0) {
            const QString cible = CibleLien(champs_[static_cast<std::size_t>(g.Champ)]);
            if (!cible.isEmpty())
                g.Lien = cible;
        }
        return;
    }
    if (etoile && !EstDestinationConnue(mot)) {
        g.Dest = Destination::Ignoree;
        return;
    }
    if (Genre(mot) == GenreMot::DestinationIgnoree) {
        g.Dest = Destination::Ignoree;
        return;
    }
    if (mot == "uc") {
        g.SautUnicode = std::clamp(parametre, 0, 16);
        return;
    }
    if (mot == "u") {
        if (g.Dest == Destination::Texte || g.Dest == Destination::TableFontes ||
            g.Dest == Destination::InstructionChamp) {
            Caractere(static_cast<char16_t>(static_cast<std::uint16_t>(parametre)));
            aSauter_ = g.SautUnicode;
        }
        return;
    }

    switch (g.Dest) {
    case Destination::TableFontes:
        if (mot == "f")
            fonteCourante_ = parametre;
        return;
    case Destination::TableCouleurs:
        if (mot == "red" || mot == "green" || mot == "blue") {
            const int v = std::clamp(parametre, 0, 255);
            (mot == "red" ? rouge_ : mot == "green" ? vert_ : bleu_) = v;
            couleurDonnee_ = true;
        }
        return;
    case Destination::Image:
        if (mot == "pngblip")
            image_.Type = ImageLue::Png;
        else if (mot == "jpegblip")
            image_.Type = ImageLue::Jpeg;
        else if (mot == "picwgoal")
            image_.LargeurVoulue = std::clamp(parametre, 0, TailleImageMax);
        else if (mot == "pichgoal")
            image_.HauteurVoulue = std::clamp(parametre, 0, TailleImageMax);
        else if (mot == "picscalex" && aParametre)
            image_.EchelleX = parametre;
        else if (mot == "picscaley" && aParametre)
            image_.EchelleY = parametre;
        else if (mot == "emfblip" || mot == "wmetafile" || mot == "dibitmap" || mot == "wbitmap" ||
                 mot == "macpict" || mot == "pmmetafile")
            image_.Type = ImageLue::Aucun;
        return;
    case Destination::InstructionChamp:
    case Destination::Ignoree:
        return;
    case Destination::Texte:
        break;
    }

    // Document.
    if (mot == "deff") {
        fonteDefaut_ = parametre;
        TablesChangees();
        return;
    }
    // Characters.
    EtatCaractere& car = g.Car;
    const bool active = !aParametre || parametre != 0;
    if (mot == "plain") {
        car = EtatCaractere{};
    } else if (mot == "f") {
        car.Fonte = parametre;
    } else if (mot == "fs") {
        car.DemiPoints = aParametre && parametre > 0 ? std::min(parametre, 3276) : DemiPointsDefaut;
    } else if (mot == "b") {
        car.Gras = active;
    } else if (mot == "i") {
        car.Italique = active;
    } else if (mot == "ulnone") {
        car.Souligne = false;
    } else if (mot == "ul" || mot == "uld" || mot == "uldb" || mot == "ulw" || mot == "ulwave" || mot == "uldash" ||
               mot == "uldashd" || mot == "uldashdd" || mot == "ulth" || mot == "ulhwave" || mot == "ululdbwave" ||
               mot == "ulldash" || mot == "ulthd" || mot == "ulthdash") {
        car.Souligne = active;
    } else if (mot == "cf") {
        car.Couleur = parametre;
    } else if (mot == "cb" || mot == "highlight") {
        car.Fond = parametre;
    }
    // Paragraphs.
    else if (mot == "pard") {
        g.Par = EtatParagraphe{};
    } else if (mot == "ql") {
        g.Par.Alignement = Qt::AlignLeft;
    } else if (mot == "qc") {
        g.Par.Alignement = Qt::AlignHCenter;
    } else if (mot == "qr") {
        g.Par.Alignement = Qt::AlignRight;
    } else if (mot == "qj" || mot == "qd") {
        g.Par.Alignement = Qt::AlignJustify;
    } else if (mot == "li" || mot == "lin") {
        g.Par.Gauche = std::clamp(parametre, -31680, 31680);
    } else if (mot == "ri" || mot == "rin") {
        g.Par.Droite = std::clamp(parametre, -31680, 31680);
    } else if (mot == "fi") {
        g.Par.Premiere = std::clamp(parametre, -31680, 31680);
    } else if (mot == "intbl") {
        g.Par.DansTableau = true;
    } else if (mot == "itap") {
        g.Par.DansTableau = parametre > 0;
    } else if (mot == "par") {
        FinParagraphe();
    } else if (mot == "cell" || mot == "nestcell") {
        FinCellule();
    } else if (mot == "row" || mot == "nestrow") {
        FinRangee();
    } else if (mot == "trowd") {
        bords_.clear();
    } else if (mot == "cellx") {
        if (bords_.size() < 64)
            bords_.push_back(std::clamp(parametre, 0, 31680 * 2));
    }
    // Characters named by a control word.
    else if (mot == "tab") {
        Caractere(u'\t');
    } else if (mot == "line") {
        Caractere(0x2028);
    } else if (mot == "emdash") {
        Caractere(0x2014);
    } else if (mot == "endash") {
        Caractere(0x2013);
    } else if (mot == "lquote") {
        Caractere(0x2018);
    } else if (mot == "rquote") {
        Caractere(0x2019);
    } else if (mot == "ldblquote") {
        Caractere(0x201C);
    } else if (mot == "rdblquote") {
        Caractere(0x201D);
    } else if (mot == "bullet") {
        Caractere(0x2022);
    } else if (mot == "emspace") {
        Caractere(0x2003);
    } else if (mot == "enspace") {
        Caractere(0x2002);
    }
}

void Lecteur::Symbole(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        if (Haut().Dest == Destination::Ignoree || SauterUnCaractere())
            return;
        Caractere(static_cast<char16_t>(c));
        return;
    case '~':
        if (Haut().Dest == Destination::Ignoree || SauterUnCaractere())
            return;
        Caractere(0x00A0);
        return;
    case '-':
        if (Haut().Dest == Destination::Ignoree || SauterUnCaractere())
            return;
        Caractere(0x00AD);
        return;
    case '_':
        if (Haut().Dest == Destination::Ignoree || SauterUnCaractere())
            return;
        Caractere(0x2011);
        return;
    case '*':
        etoile_ = true;
        return;
    case '\r':
    case '\n':
        MotDeControle("par", false, 0);
        return;
    default:
        return;
    }
}

ResultatLecture Lecteur::Lire()
{
    document_.clear();
    ResultatLecture resultat;
    if (texte_.size() > kTailleMax) {
        resultat.Statut = StatutLecture::TropGrand;
        resultat.Erreur = "Document RTF trop volumineux : la limite est de " + std::to_string(kTailleMax) + " octets.";
        return resultat;
    }
    std::size_t debut = 0;
    while (debut < texte_.size() && (texte_[debut] == ' ' || texte_[debut] == '\t' || texte_[debut] == '\r' ||
                                     texte_[debut] == '\n'))
        ++debut;
    if (debut == texte_.size()) {
        // No text: the empty document, as written.
        texte_ = "{\\rtf1}";
        debut = 0;
    }
    if (texte_.substr(debut, 5) != "{\\rtf") {
        resultat.Statut = StatutLecture::PasRtf;
        resultat.Erreur = "Ce n'est pas un document RTF : il ne commence pas par {\\rtf.";
        return resultat;
    }
    pos_ = debut + 1;
    {
        // One edit of the document for the whole reading.
        QTextCursor edition(&document_);
        edition.beginEditBlock();
        curseur_ = QTextCursor(&document_);
        resultat = Analyser();
        curseur_ = QTextCursor();
        edition.endEditBlock();
    }
    // What is read must be written again within the limit, or the document
    // would not read back once written: the editor saves its documents.
    if (resultat.Lu() && (tropDeCellules_ || TailleEcriteDepasse(document_, kTailleMax))) {
        resultat.Statut = StatutLecture::TropGrand;
        resultat.Erreur = "Document RTF trop volumineux : \xE9" "crit \xE0" " nouveau, il passerait la limite de " +
                          std::to_string(kTailleMax) + " octets.";
    }
    if (!resultat.Lu())
        document_.clear();
    return resultat;
}

ResultatLecture Lecteur::Analyser()
{
    ResultatLecture resultat;
    pile_.push_back(Groupe{});

    const std::size_t n = texte_.size();
    while (pos_ < n && !pile_.empty() && !tropDeCellules_) {
        const char c = texte_[pos_++];
        if (c == '{') {
            if (static_cast<int>(pile_.size()) >= kProfondeurMax) {
                resultat.Statut = StatutLecture::TropImbrique;
                resultat.Erreur = "Document RTF illisible : plus de " + std::to_string(kProfondeurMax) +
                                  " groupes imbriqu\xE9s.";
                return resultat;
            }
            aSauter_ = 0;
            etoile_ = false;
            suite_ = false;
            Groupe nouveau = pile_.back();
            nouveau.OuvreImage = false;
            pile_.push_back(std::move(nouveau));
        } else if (c == '}') {
            etoile_ = false;
            if (pile_.size() == 1)
                break; // the end of the document: its state stays for the last paragraph
            FinGroupe();
        } else if (c == '\\') {
            if (pos_ >= n)
                break;
            const char d = texte_[pos_];
            if (!EstLettre(d)) {
                ++pos_;
                if (d == '\'') {
                    const int h = pos_ < n ? ValeurHexa(texte_[pos_]) : -1;
                    const int l = pos_ + 1 < n ? ValeurHexa(texte_[pos_ + 1]) : -1;
                    if (h < 0 || l < 0)
                        continue;
                    pos_ += 2;
                    const Destination dest = Haut().Dest;
                    if (dest == Destination::Ignoree || dest == Destination::Image || SauterUnCaractere())
                        continue;
                    Caractere(platform::windows1252ToUnicode(static_cast<unsigned char>(h * 16 + l)));
                } else {
                    Symbole(d);
                }
                continue;
            }
            const std::size_t debutMot = pos_;
            while (pos_ < n && EstLettre(texte_[pos_]) && pos_ - debutMot < 32)
                ++pos_;
            const std::string_view mot = texte_.substr(debutMot, pos_ - debutMot);
            bool negatif = false;
            bool aParametre = false;
            long long valeur = 0;
            if (pos_ < n && texte_[pos_] == '-' && pos_ + 1 < n && EstChiffre(texte_[pos_ + 1])) {
                negatif = true;
                ++pos_;
            }
            int chiffres = 0;
            while (pos_ < n && EstChiffre(texte_[pos_])) {
                if (chiffres < 10)
                    valeur = valeur * 10 + (texte_[pos_] - '0');
                ++chiffres;
                ++pos_;
                aParametre = true;
            }
            if (pos_ < n && texte_[pos_] == ' ')
                ++pos_;
            valeur = std::clamp(negatif ? -valeur : valeur, static_cast<long long>(INT_MIN),
                                static_cast<long long>(INT_MAX));
            const int parametre = static_cast<int>(valeur);
            if (mot == "bin") {
                // Raw bytes follow; they belong to a picture or are skipped.
                const std::size_t longueur = std::min<std::size_t>(parametre > 0 ? parametre : 0, n - pos_);
                if (Haut().Dest == Destination::Image && image_.DemiOctet < 0)
                    image_.Octets.append(texte_.data() + pos_, static_cast<qsizetype>(longueur));
                pos_ += longueur;
                etoile_ = false;
                continue;
            }
            MotDeControle(mot, aParametre, parametre);
        } else {
            const Destination dest = Haut().Dest;
            if (dest == Destination::Ignoree)
                continue;
            if (dest == Destination::Texte && aSauter_ == 0 && EstTexteSimple(c)) {
                // A run of plain text goes in at once.
                std::size_t fin = pos_;
                while (fin < n && EstTexteSimple(texte_[fin]))
                    ++fin;
                AjouterCaracteres(QLatin1StringView(texte_.data() + pos_ - 1, static_cast<qsizetype>(fin - pos_ + 1)));
                pos_ = fin;
                continue;
            }
            Octet(static_cast<unsigned char>(c));
        }
    }

    // The end of the document (or of the text): what is left open closes.
    while (pile_.size() > 1)
        FinGroupe();
    if (Haut().Par.DansTableau && (!cellule_.empty() || !courant_.Segments.empty()))
        FinRangee();
    FermerTableau();
    if (!courant_.Segments.empty() || rien_ || apresTableau_) {
        Haut().Par.DansTableau = false;
        FinParagraphe();
    }
    return resultat;
}

// ---------------------------------------------------------------------------
// Writer.

// The character formats as written: what the reader's state holds after
// \plain and the control words of a format.
struct EtatEcrit {
    int Fonte = -1; // index in the font table; -1: none of its own (\deff, an entry without a name)
    int DemiPoints = DemiPointsDefaut;
    bool Gras = false;
    bool Italique = false;
    bool Souligne = false;
    int Couleur = 0; // index in the colour table, 0 for none
    int Fond = 0;
    bool operator==(const EtatEcrit&) const = default;
};

// A letter, a digit, a space or a hyphen would extend a control word
// written just before it.
bool ProlongeMot(char c) { return EstLettre(c) || EstChiffre(c) || c == ' ' || c == '-'; }

// Written compactly: a paragraph's properties only when they differ from
// the paragraph's before (the reader keeps them from one mark to the
// next), a run's character formats as what differs from its paragraph's
// mark, in a group of its own, and a run in the mark's formats as bare
// text; a row's definition only when it differs from the row's before.
// An empty paragraph costs its "\par".
class Ecrivain {
public:
    explicit Ecrivain(const QTextDocument& document, std::size_t limite = SIZE_MAX)
        : document_(document), limite_(limite)
    {
    }
    std::string Ecrire();
    // The size of the written text; past the limit, writing stops early
    // and the size returned is over the limit.
    std::size_t Taille();

private:
    int Fonte(const QString& famille);
    int Couleur(const QColor& c);
    void Texte(const QString& texte, std::string& sortie) const;
    void TexteCorps(const QString& texte);
    EtatEcrit Etat(const QTextCharFormat& f);
    void Complet(const EtatEcrit& e, std::string& s) const;
    void Difference(const EtatEcrit& de, const EtatEcrit& vers, std::string& s) const;
    void Entete(const QTextBlockFormat& b, int indexFormat, bool dansTableau, const EtatEcrit& marque);
    void Bloc(const QTextBlock& bloc, bool dansTableau, const char* fin);
    void Segment(const QTextFragment& fragment, const EtatEcrit& marque);
    void Image(const QTextImageFormat& f);
    void Marque(const char* fin, bool vide);
    void Tableau(QTextTable* tableau);
    void Cadre(QTextFrame* cadre);
    std::string Tete() const;
    bool Depasse() const { return corps_.size() > limite_; }

    const QTextDocument& document_;
    const std::size_t limite_;
    std::string corps_;
    std::vector<QString> fontes_;
    QHash<QString, int> indexFontes_;
    std::vector<QColor> couleurs_;
    QHash<QRgb, int> indexCouleurs_;
    // Some text has no font of its own: the table has an entry without a
    // name, and \deff names it, so that such text reads back without one.
    int sansNom_ = -1;
    std::string entete_;     // the paragraph properties the reader holds
    // What entete_ was made of: the document's index of the block format
    // (-1 for none), the mark's formats, in a table or not.
    int enteteFormat_ = -1;
    EtatEcrit enteteMarque_;
    bool enteteTableau_ = false;
    std::string definition_; // the row definition the reader holds
    // The text ends with a control word that the next character could extend.
    bool motOuvert_ = false;
};

int Ecrivain::Fonte(const QString& famille)
{
    QString nom = famille;
    nom.remove(u';');
    const auto it = indexFontes_.constFind(nom);
    if (it != indexFontes_.cend())
        return it.value();
    fontes_.push_back(nom);
    const int index = static_cast<int>(fontes_.size()) - 1;
    indexFontes_.insert(nom, index);
    return index;
}

int Ecrivain::Couleur(const QColor& c)
{
    const QRgb rgb = qRgb(c.red(), c.green(), c.blue());
    const auto it = indexCouleurs_.constFind(rgb);
    if (it != indexCouleurs_.cend())
        return it.value();
    couleurs_.push_back(QColor(rgb));
    const int index = static_cast<int>(couleurs_.size());
    indexCouleurs_.insert(rgb, index);
    return index;
}

void Ecrivain::Texte(const QString& texte, std::string& sortie) const
{
    const char16_t* d = reinterpret_cast<const char16_t*>(texte.constData());
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A run of printable ASCII goes out at once.
        qsizetype j = i;
        while (j < n && d[j] >= 0x20 && d[j] < 0x80 && d[j] != u'\\' && d[j] != u'{' && d[j] != u'}')
            ++j;
        if (j > i) {
            const std::size_t avant = sortie.size();
            sortie.resize(avant + static_cast<std::size_t>(j - i));
            for (qsizetype k = i; k < j; ++k)
                sortie[avant + static_cast<std::size_t>(k - i)] = static_cast<char>(d[k]);
            i = j - 1;
            continue;
        }
        const char16_t c = d[i];
        if (c == u'\\' || c == u'{' || c == u'}') {
            sortie += '\\';
            sortie += static_cast<char>(c);
        } else if (c == u'\t') {
            sortie += "\\tab ";
        } else if (c == 0x2028) {
            sortie += "\\line ";
        } else if (c == 0x00A0) {
            sortie += "\\~";
        } else if (c >= 0x20 && c < 0x80) {
            sortie += static_cast<char>(c);
        } else if (!CaractereAdmis(c)) {
            continue;
        } else if (c >= 0x80 && platform::unicodeToWindows1252(c) >= 0) {
            static const char hexa[] = "0123456789abcdef";
            const int b = platform::unicodeToWindows1252(c);
            sortie += "\\'";
            sortie += hexa[(b >> 4) & 0xF];
            sortie += hexa[b & 0xF];
        } else {
            sortie += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
        }
    }
}

// Text in the body: after a control word, a space ends the word when the
// text would extend it.
void Ecrivain::TexteCorps(const QString& texte)
{
    const std::size_t avant = corps_.size();
    Texte(texte, corps_);
    if (corps_.size() == avant)
        return;
    if (motOuvert_ && ProlongeMot(corps_[avant]))
        corps_.insert(avant, 1, ' ');
    motOuvert_ = false;
}

EtatEcrit Ecrivain::Etat(const QTextCharFormat& f)
{
    EtatEcrit e;
    const QStringList familles = f.fontFamilies().toStringList();
    if (familles.isEmpty() || familles.front().isEmpty()) {
        if (sansNom_ < 0)
            sansNom_ = Fonte(QString());
    } else {
        e.Fonte = Fonte(familles.front());
    }
    const double points = f.fontPointSize() > 0 ? f.fontPointSize()
                          : document_.defaultFont().pointSizeF() > 0 ? document_.defaultFont().pointSizeF()
                                                                     : DemiPointsDefaut / 2.0;
    e.DemiPoints = static_cast<int>(std::lround(points * 2));
    e.Gras = f.fontWeight() >= QFont::DemiBold;
    e.Italique = f.fontItalic();
    e.Souligne = f.fontUnderline();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        e.Couleur = Couleur(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        e.Fond = Couleur(f.background().color());
    return e;
}

// All the formats, from \plain: text without a font of its own takes
// \deff's.
void Ecrivain::Complet(const EtatEcrit& e, std::string& s) const
{
    s += "\\plain";
    if (e.Fonte >= 0)
        s += "\\f" + std::to_string(e.Fonte);
    s += "\\fs" + std::to_string(e.DemiPoints);
    if (e.Gras)
        s += "\\b";
    if (e.Italique)
        s += "\\i";
    if (e.Souligne)
        s += "\\ul";
    if (e.Couleur > 0)
        s += "\\cf" + std::to_string(e.Couleur);
    if (e.Fond > 0)
        s += "\\cb" + std::to_string(e.Fond);
}

// The control words that take a reader from one state to the other.
void Ecrivain::Difference(const EtatEcrit& de, const EtatEcrit& vers, std::string& s) const
{
    if (vers.Fonte != de.Fonte)
        s += "\\f" + std::to_string(vers.Fonte >= 0 ? vers.Fonte : sansNom_);
    if (vers.DemiPoints != de.DemiPoints)
        s += "\\fs" + std::to_string(vers.DemiPoints);
    if (vers.Gras != de.Gras)
        s += vers.Gras ? "\\b" : "\\b0";
    if (vers.Italique != de.Italique)
        s += vers.Italique ? "\\i" : "\\i0";
    if (vers.Souligne != de.Souligne)
        s += vers.Souligne ? "\\ul" : "\\ulnone";
    if (vers.Couleur != de.Couleur)
        s += "\\cf" + std::to_string(vers.Couleur);
    if (vers.Fond != de.Fond)
        s += "\\cb" + std::to_string(vers.Fond);
}

void Ecrivain::Image(const QTextImageFormat& f)
{
    const QVariant ressource = document_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray octets;
    const char* type = "\\pngblip";
    if (ressource.userType() == QMetaType::QByteArray) {
        octets = ressource.toByteArray();
        if (octets.startsWith("\xFF\xD8\xFF"))
            type = "\\jpegblip";
        else if (!octets.startsWith("\x89PNG\r\n\x1a\n"))
            octets.clear();
    }
    QImage decodee;
    if (octets.isEmpty()) {
        if (ressource.userType() == QMetaType::QImage)
            decodee = ressource.value<QImage>();
        else if (ressource.userType() == QMetaType::QByteArray)
            decodee = QImage::fromData(ressource.toByteArray());
        else if (ressource.canConvert<QImage>())
            decodee = ressource.value<QImage>();
        if (decodee.isNull())
            return;
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        decodee.save(&tampon, "PNG");
    }
    QSize taille = decodee.size();
    if (decodee.isNull()) {
        QBuffer tampon;
        tampon.setData(octets);
        taille = QImageReader(&tampon).size();
    }
    std::string s = "{\\pict";
    s += type;
    s += "\\picw" + std::to_string(std::max(taille.width(), 0));
    s += "\\pich" + std::to_string(std::max(taille.height(), 0));
    if (f.hasProperty(QTextFormat::ImageWidth))
        s += "\\picwgoal" + std::to_string(std::lround(f.width() * TwipsParPixel));
    if (f.hasProperty(QTextFormat::ImageHeight))
        s += "\\pichgoal" + std::to_string(std::lround(f.height() * TwipsParPixel));
    s += '\n';
    static const char hexa[] = "0123456789abcdef";
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const auto b = static_cast<unsigned char>(octets[i]);
        s += hexa[b >> 4];
        s += hexa[b & 0xF];
        if (i % 64 == 63)
            s += '\n';
    }
    s += "}";
    corps_ += s;
    motOuvert_ = false;
}

// A picture stands in a group of its own (it takes nothing from the
// formats around it but the link); text in the mark's formats is bare.
void Ecrivain::Segment(const QTextFragment& fragment, const EtatEcrit& marque)
{
    const QTextCharFormat f = fragment.charFormat();
    const QString texte = fragment.text();
    if (f.isImageFormat()) {
        for (const QChar c : texte)
            if (c == QChar::ObjectReplacementCharacter)
                Image(f.toImageFormat());
        return;
    }
    const EtatEcrit e = Etat(f);
    if (e == marque) {
        TexteCorps(texte);
        return;
    }
    corps_ += '{';
    Difference(marque, e, corps_);
    corps_ += ' ';
    motOuvert_ = false;
    TexteCorps(texte);
    corps_ += '}';
}

// A paragraph's properties and the formats of its mark, unless the reader
// holds them already.
void Ecrivain::Entete(const QTextBlockFormat& b, int indexFormat, bool dansTableau, const EtatEcrit& marque)
{
    if (indexFormat >= 0 && indexFormat == enteteFormat_ && dansTableau == enteteTableau_ && marque == enteteMarque_)
        return;
    enteteFormat_ = indexFormat;
    enteteTableau_ = dansTableau;
    enteteMarque_ = marque;
    std::string s = "\\pard";
    if (dansTableau)
        s += "\\intbl";
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    s += (a & Qt::AlignJustify) == Qt::AlignJustify ? "\\qj"
         : (a & Qt::AlignHCenter)                   ? "\\qc"
         : (a & Qt::AlignRight)                     ? "\\qr"
                                                    : "\\ql";
    const auto twips = [](double pixels) { return std::to_string(std::lround(pixels * TwipsParPixel)); };
    s += "\\li" + twips(b.leftMargin()) + "\\ri" + twips(b.rightMargin()) + "\\fi" + twips(b.textIndent());
    Complet(marque, s);
    if (s == entete_)
        return;
    if (!corps_.empty() && corps_.back() != '\n')
        corps_ += '\n';
    corps_ += s;
    corps_ += '\n';
    entete_ = std::move(s);
    motOuvert_ = false;
}

// A paragraph's mark: a line of its own after a paragraph that holds
// something.
void Ecrivain::Marque(const char* fin, bool vide)
{
    if (*fin == '\0')
        return;
    corps_ += fin;
    motOuvert_ = vide;
    if (!vide)
        corps_ += '\n';
}

void Ecrivain::Bloc(const QTextBlock& bloc, bool dansTableau, const char* fin)
{
    const EtatEcrit marque = Etat(bloc.charFormat());
    Entete(bloc.blockFormat(), bloc.blockFormatIndex(), dansTableau, marque);
    if (bloc.length() <= 1) {
        Marque(fin, true);
        return;
    }

    // Runs of one link go into one field.
    QString lien;
    const auto fermerLien = [&] {
        if (!lien.isEmpty()) {
            corps_ += "}}}";
            motOuvert_ = false;
        }
        lien.clear();
    };
    for (auto it = bloc.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat f = fragment.charFormat();
        const QString cible = f.isAnchor() ? f.anchorHref() : QString();
        if (cible != lien) {
            fermerLien();
            if (!cible.isEmpty()) {
                QString adresse = cible;
                std::string champ = "{\\field{\\*\\fldinst{HYPERLINK ";
                const qsizetype diese = adresse.indexOf(u'#');
                QString ancre;
                if (diese >= 0) {
                    ancre = adresse.mid(diese + 1);
                    adresse.truncate(diese);
                }
                adresse.replace(u'"', QLatin1String("%22"));
                ancre.replace(u'"', QLatin1String("%22"));
                if (!adresse.isEmpty()) {
                    champ += '"';
                    Texte(adresse, champ);
                    champ += "\" ";
                }
                if (diese >= 0) {
                    champ += "\\\\l \"";
                    Texte(ancre, champ);
                    champ += "\" ";
                }
                corps_ += champ + "}}{\\fldrslt{";
                motOuvert_ = false;
                lien = cible;
            }
        }
        Segment(fragment, marque);
    }
    fermerLien();
    Marque(fin, bloc.length() <= 1);
}

void Ecrivain::Tableau(QTextTable* tableau)
{
    const QTextTableFormat format = tableau->format();
    const QList<QTextLength> largeurs = format.columnWidthConstraints();
    std::string definition = "\\trowd\\trgaph108";
    int bord = 0;
    for (int c = 0; c < tableau->columns(); ++c) {
        int largeur = LargeurColonneDefaut;
        if (c < largeurs.size() && largeurs[c].type() == QTextLength::FixedLength)
            largeur = static_cast<int>(std::lround(largeurs[c].rawValue() * TwipsParPixel));
        bord += std::max(largeur, 1);
        definition += "\\cellx" + std::to_string(bord);
    }
    const EtatEcrit ordinaire = Etat(QTextCharFormat());
    for (int r = 0; r < tableau->rows() && !Depasse(); ++r) {
        // The reader keeps a row's definition for the rows after it.
        if (definition != definition_) {
            if (!corps_.empty() && corps_.back() != '\n')
                corps_ += '\n';
            corps_ += definition;
            corps_ += '\n';
            definition_ = definition;
            motOuvert_ = false;
        }
        for (int c = 0; c < tableau->columns(); ++c) {
            const QTextTableCell cellule = tableau->cellAt(r, c);
            if (cellule.row() != r || cellule.column() != c) {
                // Covered by a merged cell: an empty cell keeps the grid.
                Entete(QTextBlockFormat(), -1, true, ordinaire);
                Marque("\\cell", true);
                continue;
            }
            const QTextBlock premier = cellule.firstCursorPosition().block();
            const QTextBlock dernier = cellule.lastCursorPosition().block();
            for (QTextBlock b = premier; b.isValid(); b = b.next()) {
                const bool fin = b == dernier;
                Bloc(b, true, fin ? "\\cell" : "\\par");
                if (fin)
                    break;
            }
        }
        corps_ += "\\row\n";
        motOuvert_ = false;
    }
}

void Ecrivain::Cadre(QTextFrame* cadre)
{
    const QTextBlock dernier = document_.lastBlock();
    for (auto it = cadre->begin(); !it.atEnd() && !Depasse(); ++it) {
        if (QTextFrame* enfant = it.currentFrame()) {
            if (auto* tableau = qobject_cast<QTextTable*>(enfant))
                Tableau(tableau);
            else
                Cadre(enfant);
            continue;
        }
        const QTextBlock bloc = it.currentBlock();
        if (!bloc.isValid())
            continue;
        // The last paragraph has no mark of its own, unless it is empty:
        // a reader drops an empty paragraph after the last mark.
        const bool sansMarque = bloc == dernier && bloc.length() > 1;
        Bloc(bloc, false, sansMarque ? "" : "\\par");
    }
}

std::string Ecrivain::Tete() const
{
    // Every paragraph has a mark with its formats, so the table has an
    // entry at least, and \deff names one of its entries.
    const int defaut = sansNom_ >= 0 ? sansNom_ : 0;
    std::string tete = "{\\rtf1\\ansi\\ansicpg1252\\deff" + std::to_string(defaut) + "\\uc1\n{\\fonttbl";
    for (std::size_t i = 0; i < fontes_.size(); ++i) {
        tete += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        Texte(fontes_[i], tete);
        tete += ";}";
    }
    tete += "}\n";
    if (!couleurs_.empty()) {
        tete += "{\\colortbl;";
        for (const QColor& c : couleurs_)
            tete += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
                    std::to_string(c.blue()) + ";";
        tete += "}\n";
    }
    return tete;
}

std::string Ecrivain::Ecrire()
{
    Cadre(document_.rootFrame());
    if (!corps_.empty() && corps_.back() != '\n')
        corps_ += '\n';
    return Tete() + corps_ + "}\n";
}

std::size_t Ecrivain::Taille()
{
    Cadre(document_.rootFrame());
    if (Depasse())
        return corps_.size();
    const std::size_t fin = (!corps_.empty() && corps_.back() != '\n' ? 1 : 0) + 2; // as Ecrire ends
    return Tete().size() + corps_.size() + fin;
}

bool TailleEcriteDepasse(const QTextDocument& document, std::size_t limite)
{
    return Ecrivain(document, limite).Taille() > limite;
}

} // namespace

ResultatLecture LireRtf(std::string_view texte, QTextDocument& document)
{
    // Reading is no step the user can undo.
    const bool annulation = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    ResultatLecture resultat = Lecteur(texte, document).Lire();
    document.setUndoRedoEnabled(annulation);
    document.setModified(false);
    return resultat;
}

std::string EcrireRtf(const QTextDocument& document) { return Ecrivain(document).Ecrire(); }

} // namespace rtf
