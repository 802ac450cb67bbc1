// Menus drawn by the program: flat, with a coloured bar down the side, a
// horizontal gradient background, a highlighted current item, rounded
// window corners and "title" items. Shared by the pop-up menus and the main
// menu's drop-downs.
//
// Kinds of item: a separator; a title item, which has no click handler
// (given with TMenuUtilitaires::DefinirOnClick), no sub-menu and is not a
// separator, drawn centred in the title font, "&" removed, never
// highlighted; every other item is ordinary.
#pragma once

#include "ui/base/JeuCaracteres.h"
#include "ui/base/OLConstantes.h"

#include <QFont>
#include <QMenu>

#include <functional>
#include <string>

class QAction;
class QPainter;

// Font styles added to an item by a query.
enum : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The drawing settings of a menu.
struct TProprietesMenu {
    int MenuItemHeight = 21;
    int SeparatorHeight = 21;
    TColor BarColor = 0xF0F0F0;
    int BarWidth = 20;
    TColor Color = 0x008000;
    TColor EndGradientColor = 0x000000;
    TColor SeparatorColor = 0xFF0000;
    TColor CheckedColor = 0x000000;
    TColor SelectedBorderColor = 0xFF00FF;
    TColor SelectedColor = 0x0000FF;
    TColor SelectedFontColor = 0xFFFFFF;
    TColor FontColor = 0x000000;
    bool FlatMenu = true;
    std::string FontName = "Arial";
    int FontSize = 9;
    TFontCharset FontCharset = DEFAULT_CHARSET;
    bool UseSystemFont = true;
    int RayonCourbure = 8;
    bool Degrade = true;
    bool PositionnementLikeBarMenu = false;
    // "Arial" 8 bold.
    QFont FontMenuTitre;
    // Width of the items' pictures (their icons).
    int LargeurImages = 16;

    // Text colour of an item that is not current, text shown, font styles
    // added (fsBold ...); each asked with the item being drawn.
    std::function<TColor(QAction*)> OnCustomFontColorNonSelected;
    std::function<std::string(QAction*)> OnCustomText;
    std::function<int(QAction*)> OnCustomStyleColorNonSelected;

    TProprietesMenu();
};

enum class TGenreElementMenu { Ordinaire, Separateur, Titre, Barre };

// What the drawing of one item needs to know of its place.
struct TPlaceElementMenu {
    TGenreElementMenu genre = TGenreElementMenu::Ordinaire;
    bool premier = false;
    bool dernier = false;
    bool selectionne = false;
    bool actif = true;
    bool coche = false;
    bool parDefaut = false;
    bool avecImage = false;
    bool droiteAGauche = false;
    // Font styles a query adds (fsBold ...), in place of bold for the
    // default item; -1 when there is no query.
    int stylesAjoutes = -1;
    // Drop-downs of the main menu: shortcut width + 40 instead of + 20.
    bool menuPrincipal = false;
};

struct TMenuUtilitaires {
    static void Remplir(QPainter& p, const QRect& r, TColor c);
    static void Encadrer(QPainter& p, const QRect& r, TColor c);
    // A line at the vertical middle, from left + bar width + 4 to right - 2
    // (left to right), else from left + 2 to right - bar width - 4.
    static void Separateur(QPainter& p, const QRect& r, TColor c, int largeurBarre, bool gaucheADroite);
    // The system's menu font.
    static QFont PoliceSysteme();
    // The font an item of this kind is drawn in, and measured with: the
    // title font for a title, else the system's menu font with
    // UseSystemFont, else FontName and FontSize.
    static QFont PoliceElement(const TProprietesMenu& m, TGenreElementMenu genre);
    // Menu index of the last (first) visible item; 0 when there is none.
    static int DernierVisible(const QMenu* menu);
    static int PremierVisible(const QMenu* menu);

    // The item's click handler, run when the item is chosen (by the menu
    // that shows it; a pop-up menu runs it once it has closed).
    static void DefinirOnClick(QAction* element, std::function<void()> clic);
    static const std::function<void()>* OnClick(const QAction* element);
    // The item chosen: its handler, as the operator's command (given again
    // as the same item chosen, if it is still enabled).
    static void Choisir(QAction* element);
    static TGenreElementMenu Genre(const QAction* element, bool elementDeBarre = false);
    // The item's caption without its "&" characters.
    static QString SansEsperluettes(const QString& texte);

    // Height and width of an item (first: menu index 0).
    static QSize Mesurer(const TProprietesMenu& m, const QFontMetrics& police, const QString& texte,
                         const QString& raccourci, TGenreElementMenu genre, bool premier, bool menuPrincipal);
    // The bar's width: BarWidth, or the picture's width + 2 when wider.
    static int LargeurBarre(const TProprietesMenu& m, bool avecImage);
    // Whether the item is drawn highlighted: selected, enabled, and neither
    // a title nor a separator.
    static bool Surligne(const TPlaceElementMenu& place);
    // Where the caption is drawn in the item's rectangle `r` (as given to
    // Dessiner): a title over the whole width beside the bar, another item
    // 4 pixels after the bar (a bar item has none).
    static QRect RectangleTexte(const TProprietesMenu& m, QRect r, const TPlaceElementMenu& place);
    // The space kept for the shortcut text at the right of that rectangle
    // (its width + 16; 0 without shortcut).
    static int PlaceRaccourci(const QFontMetrics& police, const QString& raccourci);
    // Draws one item in its rectangle (for the last visible item, the
    // rectangle already includes the rows below it unless it is
    // highlighted).
    static void Dessiner(const TProprietesMenu& m, QPainter& p, QRect r, const TPlaceElementMenu& place,
                         const QString& texte, const QString& raccourci, const QIcon& image);
    // The outline of a flat menu window: rounded, the top-left corner square.
    static QRegion RegionMenu(const QSize& taille, int rayon);
    // The check mark of a checked item without picture.
    static QImage Coche(int cote, bool grisee);
};

// Answers for the menus it draws.
class IDessinMenu {
public:
    virtual ~IDessinMenu() = default;
    virtual const TProprietesMenu& ProprietesDessin() const = 0;
    virtual bool DessinMenuPrincipal() const { return false; }
    // Called after each draw of a drop-down window (shaping it).
    virtual void ApresDessin(QMenu* menu) {}
};

// A QMenu drawn by an IDessinMenu (its own pop-up, or a main menu's).
class TOLMenuDessine : public QMenu {
    Q_OBJECT
public:
    explicit TOLMenuDessine(IDessinMenu* dessin, QWidget* parent = nullptr);
    ~TOLMenuDessine() override;

    // A sub-menu drawn the same way.
    TOLMenuDessine* AjouterSousMenu(const QString& titre);
    // An item with its click handler.
    QAction* AjouterElement(const QString& texte, std::function<void()> clic = {});
    // An item without handler: a title.
    QAction* AjouterTitre(const QString& texte);

    IDessinMenu* Dessin() const { return dessin_; }
    void DefinirDessin(IDessinMenu* dessin) { dessin_ = dessin; }

    // The size of an item as measured (tests).
    QSize MesurerElement(const QAction* element) const;
    // The place of an item as drawn.
    TPlaceElementMenu Place(const QAction* element, bool selectionne) const;
    // The rectangle an item is drawn in: its own, and for the last visible
    // item the rows below it too (the menu keeps them at its bottom).
    QRect RectangleDessin(const QAction* element) const;
    // The rows kept below the last item.
    static constexpr int MargeBas = 7;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* evenement) override;

private:
    friend class TStyleMenuDessine;
    IDessinMenu* dessin_;
    mutable const QAction* elementMesure_ = nullptr;
};
