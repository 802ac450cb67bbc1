/*
 * Binds the grid's columns to named columns, each with its width, hint, and drawing and entry
 * callbacks. A column's number is its place in colonnes_ plus one; ordreTous_, affichees_ and
 * ordreCreation_ hold such numbers for the full order, the order on screen and the creation steps.
 * Grid column c thus reaches its callbacks through affichees_[c], in painting as in entry. Widths
 * live in both the columns and the grid: PousserLargeurs writes them to the grid, LargeursChangees
 * reads back what the grid changed, and gardeLargeurs_ keeps the first from setting off the
 * second.
 */
#include "ui/grille/RynStringList.h"

#include "runtime/InterfaceUtilisateur.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

// --- TRynDrawList ------------------------------------------------------------------

void TRynDrawList::DefinirNombreLignes(int nombre, int mode, int ligne)
{
    SetRowCount(nombre + FixedRows());
    if (ligne != 0)
        FixerPremiereLigne(std::clamp(ligne + FixedRows() - 1, FixedRows(), std::max(RowCount() - 1, FixedRows())));
    if (mode == 2)
        MontrerSelection();
}

void TRynDrawList::DrawCell(int colonne, int ligne, TListRynDrawState etat, const QRect& rectangle, QPainter&)
{
    if (OnDrawCell) {
        QRect r = rectangle;
        OnDrawCell(this, colonne, ligne, r, etat);
    }
}

bool TRynDrawList::SelectCell(int colonne, int ligne)
{
    bool peut = true;
    if (OnSelectCell)
        OnSelectCell(this, colonne, ligne, peut);
    return peut;
}

void TRynDrawList::ColonneDeplacee(int de, int vers)
{
    if (OnColumnMoved)
        OnColumnMoved(this, de, vers);
}

void TRynDrawList::LigneDeplacee(int de, int vers)
{
    viewport()->update();
    if (OnRowMoved)
        OnRowMoved(this, de, vers);
}

void TRynDrawList::CoinDeplace()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TRynDrawList::AvantDeplacementCoin(TListCoord ancien, TListCoord nouveau)
{
    if (OnPreTopLeftChanged)
        OnPreTopLeftChanged(this, ancien, nouveau);
}

void TRynDrawList::NombreLignesChange()
{
    if (OnRowCountChanged)
        OnRowCountChanged(this);
}

// --- TRynStringList ----------------------------------------------------------------

TRynStringList::TRynStringList(QWidget* parent) : TRynDrawList(parent) {}

int TRynStringList::AjouterColonne(const std::string& nomDonne, int largeur, TProcDessinColonne entete,
                                   TProcDessinColonne creation, TProcDessinColonne cellule,
                                   TProcEditionColonne edition, const std::string& bulle)
{
    // Cut to 30 bytes, as NumeroColonne cuts its argument, so a longer name still finds its
    // column.
    const std::string nom = nomDonne.substr(0, 30);
    // Both cases only warn: the column is added all the same under its own number, while a search
    // by name answers the earliest match.
    if (nom.empty())
        AfficherMessage(true, "ATTENTION : impossible de g\xE9rer une colonne nomm\xE9" "e '' ", "", GMStandard, MDBOk);
    else if (NumeroColonne(nom) > 0)
        AfficherMessage(true, "ATTENTION : la colonne nomm\xE9" "e '" + nom + "' existe d\xE9j\xE0 ", "", GMStandard,
                        MDBOk);
    TColonne c;
    c.Numero = NombreColonnes() + 1;
    c.Largeur = largeur;
    c.Nom = nom;
    c.Entete = std::move(entete);
    c.Creation = std::move(creation);
    c.Cellule = std::move(cellule);
    c.Edition = std::move(edition);
    c.Bulle = bulle.substr(0, 255);
    colonnes_.push_back(std::move(c));
    // The column is already in colonnes_, so the count is now its number; it goes last in all
    // three orders.
    ordreTous_.push_back(NombreColonnes());
    affichees_.push_back(NombreColonnes());
    ordreCreation_.push_back(NombreColonnes());
    PousserLargeurs();
    AnnulerColonnesFixesDroite();
    return NombreColonnes();
}

// The grid keeps its own column count and widths; DrawCell and LargeursChangees check the lists
// before using them.
void TRynStringList::SupprimerColonnes()
{
    colonnes_.clear();
    ordreTous_.clear();
    affichees_.clear();
    ordreCreation_.clear();
}

void TRynStringList::PousserLargeurs()
{
    const bool visible = isVisible();
    // Hidden so that the intermediate widths are not shown; the widget is shown again only if it
    // was visible, also when an exception passes through.
    if (visible)
        hide();
    // During the push the grid still holds some old widths. If LargeursChangees read them back
    // after the first one is set, it would overwrite the columns' widths not yet pushed.
    gardeLargeurs_ = true;
    try {
        // A new column count always leaves a scrolling column.
        SetColCount(static_cast<int>(affichees_.size()));
        for (std::size_t p = 0; p < affichees_.size(); ++p)
            SetColWidths(static_cast<int>(p), colonnes_[static_cast<std::size_t>(affichees_[p] - 1)].Largeur);
    } catch (...) {
        gardeLargeurs_ = false;
        if (visible)
            show();
        throw;
    }
    gardeLargeurs_ = false;
    if (visible)
        show();
}

TRynStringList::TColonne* TRynStringList::Colonne(int numero)
{
    if (numero < 1 || numero > NombreColonnes())
        return nullptr;
    return &colonnes_[static_cast<std::size_t>(numero - 1)];
}

int TRynStringList::NumeroColonne(const std::string& nom) const
{
    const std::string cherche = nom.substr(0, 30);
    for (const TColonne& c : colonnes_)
        if (c.Nom == cherche)
            return c.Numero;
    return -1;
}

int TRynStringList::ColonneAfficheeEnPosition(int position) const
{
    if (position < 1 || position > static_cast<int>(affichees_.size()))
        return -1;
    return affichees_[static_cast<std::size_t>(position - 1)];
}

int TRynStringList::ColonneEnPosition(int position) const
{
    if (position < 1 || position > static_cast<int>(ordreTous_.size()))
        return -1;
    return ordreTous_[static_cast<std::size_t>(position - 1)];
}

int TRynStringList::PositionColonne(int numero) const
{
    const auto it = std::find(ordreTous_.begin(), ordreTous_.end(), numero);
    return it == ordreTous_.end() ? 0 : static_cast<int>(it - ordreTous_.begin()) + 1;
}

// Moves the column in the full order, then on screen. With the order 1, 2, 3, 4, putting column 1
// at position 3 gives 2, 3, 1, 4. A hidden column moves in the full order alone; an unknown number
// or position 0 changes nothing.
void TRynStringList::PlacerColonne(int numero, int position)
{
    const int ancienne = PositionColonne(numero);
    if (position == 0 || ancienne == 0 || position == ancienne)
        return;
    position = std::min(position, static_cast<int>(ordreTous_.size()));
    ordreTous_.erase(ordreTous_.begin() + (ancienne - 1));
    ordreTous_.insert(ordreTous_.begin() + (position - 1), numero);
    const auto itAff = std::find(affichees_.begin(), affichees_.end(), numero);
    if (itAff != affichees_.end()) {
        // From the new place back towards the old one, the first displayed
        // column met gives where the moved column goes on screen.
        const int sens = position > ancienne ? -1 : 1;
        // Moved right, the column goes just after the nearest displayed column on its left; moved
        // left, just before the nearest one on its right. In 2, 3, 1, 4 the search starts at 3
        // and, if 3 is hidden, reaches 2. If only hidden columns were crossed, the screen order
        // stays as it was.
        for (int p = position + sens; p >= 1 && p <= static_cast<int>(ordreTous_.size()) &&
                                      (sens < 0 ? p >= ancienne : p <= ancienne);
             p += sens) {
            const int voisin = ordreTous_[static_cast<std::size_t>(p - 1)];
            const auto itVoisin = std::find(affichees_.begin(), affichees_.end(), voisin);
            if (itVoisin == affichees_.end() || voisin == numero)
                continue;
            affichees_.erase(std::find(affichees_.begin(), affichees_.end(), numero));
            auto itV = std::find(affichees_.begin(), affichees_.end(), voisin);
            affichees_.insert(sens < 0 ? itV + 1 : itV, numero);
            break;
        }
    }
    PousserLargeurs();
}

bool TRynStringList::ColonneAffichee(int numero) const
{
    if (numero < 1 || numero > NombreColonnes())
        return false;
    return std::find(affichees_.begin(), affichees_.end(), numero) != affichees_.end();
}

int TRynStringList::LargeurColonne(int numero) const
{
    if (numero >= 1 && numero <= NombreColonnes())
        return colonnes_[static_cast<std::size_t>(numero - 1)].Largeur;
    // A number outside the named columns is taken as a grid column, counted from 1.
    return ColWidths(numero - 1);
}

void TRynStringList::FixerLargeurColonne(int numero, int largeur)
{
    if (numero >= 1 && numero <= NombreColonnes()) {
        TColonne& c = colonnes_[static_cast<std::size_t>(numero - 1)];
        if (c.Largeur != largeur) {
            c.Largeur = largeur;
            PousserLargeurs();
        }
    } else if (numero - 1 >= 0 && numero - 1 < ColCount()) {
        SetColWidths(numero - 1, largeur);
    }
}

int TRynStringList::LargeurColonneParNom(const std::string& nom) const
{
    const int n = NumeroColonne(nom);
    // An unknown name answers the width of grid column 0, whereas the setter ignores it.
    return n > 0 ? LargeurColonne(n) : ColWidths(0);
}

void TRynStringList::FixerLargeurColonneParNom(const std::string& nom, int largeur)
{
    const int n = NumeroColonne(nom);
    if (n > 0)
        FixerLargeurColonne(n, largeur);
}

void TRynStringList::FixerLargeurColonneSelonTitre(const std::string& nom, int largeur, const QString& titre,
                                                   int marge)
{
    QFont gras = font();
    gras.setBold(true);
    // largeur is a minimum: with 60 asked, a title 72 wide in bold and a margin of 8, the column
    // gets 80.
    FixerLargeurColonneParNom(nom, std::max(largeur, QFontMetrics(gras).horizontalAdvance(titre) + marge));
}

std::string TRynStringList::NomColonne(int numero) const
{
    if (numero < 1 || numero > NombreColonnes())
        return std::string();
    return colonnes_[static_cast<std::size_t>(numero - 1)].Nom;
}

std::string TRynStringList::NomColonneAffichee(int position) const
{
    return NomColonne(ColonneAfficheeEnPosition(position));
}

void TRynStringList::FixerOrdreSaisieCreation(int numero, int etape)
{
    etape = std::min(etape, NombreColonnes());
    if (etape < 1)
        return;
    // Only this step is written. From 1, 2, 3, putting column 3 at step 1 gives 3, 2, 3, so a new
    // order needs each changed step set; a step beyond the last one lands on the last.
    ordreCreation_[static_cast<std::size_t>(etape - 1)] = numero;
}

int TRynStringList::OrdreSaisieCreation(int etape) const
{
    if (etape < 1 || etape > static_cast<int>(ordreCreation_.size()))
        return -1;
    return ordreCreation_[static_cast<std::size_t>(etape - 1)];
}

int TRynStringList::LargeurTotale() const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    // Widths 50 and 80 with lines of 1 give 1 + 51 + 81 = 133, and 137 with a single border.
    int total = 1;
    for (int c = 0; c < ColCount(); ++c)
        total += ColWidths(c) + infos.LargeurTraitColonnes;
    if (BorderStyle() == TBorderStyle::bsSingle)
        total += 4;
    int hauteur = 0;
    for (int r = 0; r < RowCount(); ++r)
        hauteur += RowHeights(r) + ListLineWidth();
    const bool barreV = ScrollBars() == TScrollStyle::ssVertical || ScrollBars() == TScrollStyle::ssBoth;
    if (barreV && hauteur > height())
        total += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return total;
}

std::string TRynStringList::NomColonneEnX(int abscisse) const
{
    // The sum starts at column 0, with no account of scrolling. With a single border, widths 50
    // and 80 and lines of 1, abscissas 0 to 53 name the first column and 54 the second; beyond the
    // last column, the last name is answered.
    if (abscisse < 0 || ColCount() == 0 || affichees_.empty())
        return std::string();
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    int x = 0;
    if (BorderStyle() == TBorderStyle::bsSingle) {
        if (abscisse < 2)
            return NomColonneAffichee(1);
        x = 2;
    }
    const int n = std::min(ColCount(), static_cast<int>(affichees_.size()));
    for (int c = 0; c < n; ++c) {
        x += ColWidths(c) + infos.LargeurTraitColonnes;
        if (x >= abscisse)
            return NomColonneAffichee(c + 1);
    }
    return NomColonneAffichee(n);
}

// Agrees with NomColonneEnX: in the same grid the second column starts at 3 + 51 = 54. A name not
// on screen gives the abscissa after the last column.
int TRynStringList::AbscisseColonne(const std::string& nom) const
{
    TypeInfosDessin infos;
    CalculerInfosDessin(infos);
    int x = BorderStyle() == TBorderStyle::bsSingle ? 3 : 1;
    for (int numero : affichees_) {
        if (NomColonne(numero) == nom)
            return x;
        x += LargeurColonne(numero) + infos.LargeurTraitColonnes;
    }
    return x;
}

QWidget* TRynStringList::FicheProprietaire(QObject* objet)
{
    // An object that is no list grid answers null; a list grid of another kind throws instead.
    if (auto* liste = dynamic_cast<TRynCustomList*>(objet)) {
        if (!dynamic_cast<TRynStringList*>(liste))
            throw std::bad_cast();
        return liste->TRynCustomList::FicheProprietaire();
    }
    return nullptr;
}

std::string TRynStringList::BulleColonne(int position)
{
    const int numero = ColonneAfficheeEnPosition(position);
    if (numero < 1)
        return std::string();
    std::string b = colonnes_[static_cast<std::size_t>(numero - 1)].Bulle;
    const auto debut = b.find_first_not_of(" \t");
    // An all-blank hint leaves here, so the trims below always find a character to keep.
    if (debut == std::string::npos)
        return std::string();
    b = b.substr(debut);
    b.erase(b.find_last_not_of(" \t") + 1);
    return b;
}

void TRynStringList::DrawCell(int colonne, int ligne, TListRynDrawState etat, const QRect& rectangle, QPainter& p)
{
    if (colonne < NombreColonnes() && colonne < static_cast<int>(affichees_.size())) {
        TColonne& c = colonnes_[static_cast<std::size_t>(affichees_[static_cast<std::size_t>(colonne)] - 1)];
        const int ligneCreation = FixedRows() - 1;
        // Tested before the headings, since the creation line is itself the last fixed row.
        if (ARynOption(AvecCreation) && ligne == ligneCreation) {
            QRect r = rectangle;
            const bool marqueur = CreateBitmap() != TCreateBitmap::cbNone;
            const QPixmap gauche = marqueur && colonne == 0 ? ImageCreation(false) : QPixmap();
            const QPixmap droite = CreateBitmap() == TCreateBitmap::cbIndicators && colonne == ColCount() - 1
                                       ? ImageCreation(true)
                                       : QPixmap();
            if (!gauche.isNull())
                r.setLeft(r.left() + gauche.width() + 2);
            if (!droite.isNull())
                r.setRight(r.right() - droite.width() - 2);
            if (c.Creation)
                c.Creation(this, colonne, ligne, r, etat, p);
            // The images are drawn after the callback so that it cannot cover them; their room was
            // taken off r beforehand: a left image 16 wide moves the callback's left edge by 18.
            if (!gauche.isNull())
                p.drawPixmap(rectangle.left() + 1, rectangle.top() + (rectangle.height() - gauche.height()) / 2, gauche);
            if (!droite.isNull())
                p.drawPixmap(rectangle.right() - droite.width(),
                             rectangle.top() + (rectangle.height() - droite.height()) / 2, droite);
        } else if (ligne < FixedRows()) {
            if (c.Entete)
                c.Entete(this, colonne, ligne, rectangle, etat, p);
        } else if (c.Cellule) {
            c.Cellule(this, colonne, ligne, rectangle, etat, p);
        }
    }
    TRynDrawList::DrawCell(colonne, ligne, etat, rectangle, p);
}

void TRynStringList::LargeursChangees()
{
    if (!gardeLargeurs_ && !colonnes_.empty()) {
        for (int c = 0; c < ColCount() && c < static_cast<int>(affichees_.size()); ++c) {
            TColonne& col = colonnes_[static_cast<std::size_t>(affichees_[static_cast<std::size_t>(c)] - 1)];
            if (col.Largeur != ColWidths(c)) {
                col.Largeur = ColWidths(c);
                if (SurTailleColonneChangee)
                    SurTailleColonneChangee(this, col.Numero);
            }
        }
    }
    TRynDrawList::LargeursChangees();
}

// de and vers are places on screen. In the full order the column goes right after its new left
// neighbour, or first of all. With 1, 2, 3, 4 and column 2 hidden, moving column 4 between 1 and 3
// gives 1, 4, 2, 3.
void TRynStringList::ColonneDeplacee(int de, int vers)
{
    if (!colonnes_.empty() && de >= 0 && vers >= 0 && de < static_cast<int>(affichees_.size()) &&
        vers < static_cast<int>(affichees_.size())) {
        const int numero = affichees_[static_cast<std::size_t>(de)];
        affichees_.erase(affichees_.begin() + de);
        affichees_.insert(affichees_.begin() + vers, numero);
        ordreTous_.erase(std::find(ordreTous_.begin(), ordreTous_.end(), numero));
        if (vers == 0) {
            ordreTous_.insert(ordreTous_.begin(), numero);
        } else {
            const int precedent = affichees_[static_cast<std::size_t>(vers - 1)];
            ordreTous_.insert(std::find(ordreTous_.begin(), ordreTous_.end(), precedent) + 1, numero);
        }
    }
    viewport()->update();
    TRynDrawList::ColonneDeplacee(de, vers);
}

bool TRynStringList::ColonneEditable(int colonneGrille) const
{
    if (colonneGrille < 0 || colonneGrille >= static_cast<int>(affichees_.size()))
        return false;
    const TColonne& c = colonnes_[static_cast<std::size_t>(affichees_[static_cast<std::size_t>(colonneGrille)] - 1)];
    // EditerColonne calls Edition without a test of its own and relies on this answer.
    return c.Editable && static_cast<bool>(c.Edition);
}

int TRynStringList::ColonneGrilleDeCreation(int etape) const
{
    const int numero = OrdreSaisieCreation(etape);
    // -1 ends the creation walk, while the ColCount() answered for a hidden column only fails
    // ColonneEditable and lets the walk go on.
    if (numero < 1 || numero > NombreColonnes())
        return -1;
    const auto it = std::find(affichees_.begin(), affichees_.end(), numero);
    // A column that is not displayed cannot be edited: the step is skipped.
    return it == affichees_.end() ? ColCount() : static_cast<int>(it - affichees_.begin());
}

void TRynStringList::EditerColonne(int colonneGrille, int ligne, TypeToucheDeValidation& touche, bool& continuer)
{
    // colonneGrille must be a displayed column that ColonneEditable accepted; neither index is
    // checked here.
    TColonne& c = colonnes_[static_cast<std::size_t>(affichees_[static_cast<std::size_t>(colonneGrille)] - 1)];
    c.Edition(this, colonneGrille, ligne, touche, continuer);
}
