/*
 * Shows a list in which the user picks rows, while a delegate supplies the rows, the rules and the
 * final check. Executer asks the delegate for the row count and the selection, then waits in exec,
 * in a local event loop, or not at all. Agencer rebuilds rows, columns, size and position from the
 * fields. Clicks change Selection, through the list's own selection or, with SEL_ClicGere, through
 * the event filter. Valider hands Selection to the delegate, whose refusal refills the list and
 * leaves the dialog open. A dialog result of 0 means that no answer has been given yet, and the
 * closing handlers rely on it.
 */
#include "shell/fenetres/OLSelec.h"

#include "platform/MessageLoop.h"
#include "shell/fenetres/ImagesAdministration.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/OLPNGImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MargeListe = 3;         // the list's margins in the client area
constexpr int HauteurPanelBoutons = 26;
constexpr int LargeurBouton = 75;
constexpr int HauteurLigneDefaut = 18;

// A tick of 13 x 13 on the transparent colour: a check mark in `trait`.
QImage dessinerCoche(QColor trait)
{
    QImage image(13, 13, QImage::Format_RGB32);
    // DessinerCaseCoche makes this exact colour transparent. The painter does not antialias by
    // default, so no pixel mixes the stroke with the background and escapes that comparison.
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter p(&image);
    p.setPen(QPen(trait, 2));
    p.drawLine(2, 6, 5, 9);
    p.drawLine(5, 9, 10, 3);
    return image;
}

// Works byte by byte, by the current C locale. The cast to unsigned char is needed because tolower
// is undefined for negative values other than EOF.
std::string minuscules(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string rogner(const std::string& s)
{
    // Control characters count as blanks along with the space. The unsigned cast keeps bytes from
    // 0x80 up, which would be negative in a signed char and be trimmed. A text of blanks only
    // gives an empty string, as the second loop stops at debut.
    std::size_t debut = 0, fin = s.size();
    while (debut < fin && static_cast<unsigned char>(s[debut]) <= ' ')
        ++debut;
    while (fin > debut && static_cast<unsigned char>(s[fin - 1]) <= ' ')
        --fin;
    return s.substr(debut, fin - debut);
}

} // namespace

void DeclarerImagesSelec()
{
    // The initialiser of a static local runs once, so the images are declared by the first dialog
    // and later calls cost nothing.
    static const bool faites = [] {
        // The green tick is the administration screens' one: one picture
        // under one resource name.
        DeclarerImagesAdministration();
        DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "CocheGrise",
                               [] { return dessinerCoche(QColor(0x80, 0x80, 0x80)); });
        return true;
    }();
    (void)faites;
}

// ---- Arithmetic ---------------------------------------------------------------------

std::int32_t LargeurColonneSelec(std::int32_t largeur)
{
    // The sign is kept because RepartirLargeursSelec reads a negative width as a fixed one. So 4
    // becomes 10, -4 becomes -10, and 0 stays 0.
    if (largeur > 0 && largeur < 10)
        return 10;
    if (largeur < 0 && largeur > -10)
        return -10;
    return largeur;
}

// Shares the width between the positive columns in proportion to their present widths; zero and
// negative ones are fixed and keep their value. With {100, 50, -40}, a width of 200, no minimum
// and a tick column of 20, the fixed part is 60 and 140 is left: the columns get 93 and 46, and
// the missing 1 goes to the last, giving {93, 47, -40}.
bool RepartirLargeursSelec(std::vector<std::int32_t>& largeurs, int largeur, int largeurMinimale, int largeurCoche)
{
    const std::vector<std::int32_t> copie = largeurs;
    long long fixe = largeurCoche, somme = 0;
    for (std::int32_t l : largeurs) {
        if (l <= 0)
            fixe += -static_cast<long long>(l);
        else
            somme += l;
    }
    long long libre = std::max<long long>(largeur, largeurMinimale);
    // Raising the width to at least the fixed part keeps the free width from going negative.
    libre = std::max(libre, fixe) - fixe;
    // With no positive column there is nothing to share. This is a success that leaves the widths
    // as they are, and it also avoids a division by zero below.
    if (somme == 0)
        return true;
    long long total = 0;
    int derniere = -1;
    for (std::size_t i = 0; i < largeurs.size(); ++i) {
        if (largeurs[i] <= 0)
            continue;
        const long long nouvelle = libre * largeurs[i] / somme;
        // Earlier columns may already hold their new width, so the whole vector is put back: a
        // caller that gets false finds its widths unchanged.
        if (nouvelle < 10) {
            largeurs = copie;
            return false;
        }
        largeurs[i] = static_cast<std::int32_t>(nouvelle);
        total += nouvelle;
        derniere = static_cast<int>(i);
    }
    // The divisions round down, so the last positive column takes the remainder and the sum is
    // exactly the free width. derniere is a valid index here because somme is above 0.
    largeurs[static_cast<std::size_t>(derniere)] += static_cast<std::int32_t>(libre - total);
    return true;
}

// Puts the dialog 5 pixels below and to the right of the anchor, then corrects by r and b, the
// overflow past the right and bottom edges. With an anchor ending at (900, 300), a dialog of 200 x
// 100 and a screen of 1000 x 800, x starts at 905, r is 105 and x becomes 800; y stays at 305.
QPoint PlacerPresDuCadre(const TRectangleEcran& cadre, QSize taille, const QRect& ecran)
{
    int x = cadre.Right + 5, y = cadre.Bottom + 5;
    const int droite = ecran.x() + ecran.width(), bas = ecran.y() + ecran.height();
    const int r = x + taille.width() - droite, b = y + taille.height() - bas;
    if (r > 0 && b <= 0)
        x -= r;
    else if (r <= 0 && b > 0)
        y -= b;
    else if (r > 0 && b > 0) {
        // Sliding back on both axes would lay the dialog over the anchor. A wide dialog therefore
        // goes to the left of it and a tall or square one above it, and only the other axis
        // slides.
        if (taille.width() > taille.height()) {
            x = cadre.Left - taille.width() - 5;
            y -= b;
        } else {
            y = cadre.Top - taille.height() - 5;
            x -= r;
        }
    }
    return {x, y};
}

// Selection stores exceptions to a default: the value n says that row n is ticked, its complement
// ~n that it is unticked. For row 3 these are 3 and 0xFFFFFFFC. With neither present the default
// applies, which may be 2, the grey state.
std::uint8_t EtatCocheSelec(const TTableauIndices& selection, std::int32_t ligne, std::uint8_t defaut)
{
    std::int32_t position = 0;
    if (selection.Rechercher(static_cast<std::uint32_t>(ligne), position))
        return 1;
    if (selection.Rechercher(~static_cast<std::uint32_t>(ligne), position))
        return 0;
    return defaut;
}

// Takes out the row's entry, if there is one, and inserts another only where the default does not
// already give the next state. With default 0, the first click inserts n and the second removes
// it. With default 1, the first inserts ~n and the second removes it. With default 2 the clicks go
// round three states: n (ticked), ~n (unticked), no entry (grey again).
void BasculerLigneSelec(TTableauIndices& selection, std::int32_t ligne, std::uint8_t defaut)
{
    const std::uint32_t n = static_cast<std::uint32_t>(ligne);
    std::uint8_t courant = defaut;
    if (selection.Retirer(n))
        courant = 1;
    else if (selection.Retirer(~n))
        courant = 0;
    if (courant == defaut || (defaut == 2 && courant == 1))
        selection.Inserer(courant == 1 ? ~n : n);
}

// ---- The dialog ----------------------------------------------------------------------

TOLSelec::TOLSelec(QWidget* proprietaire, const std::string& caption, TOLbsSkinData* skinData,
                   const TRectangleEcran& cadre)
    : TOLSkinFormArrondie(proprietaire)
{
    // Must come before the loading of CocheGrise further down, which finds the picture by the name
    // declared here.
    DeclarerImagesSelec();
    setObjectName("OLSelec");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFont(QFont("Arial", 8));
    setMinimumSize(160, 50);
    SetCaption("Choix");

    ListeChoix = new TOLSkinListe(this);
    TRynStringList* l = ListeChoix->Liste;
    l->SetBorderStyle(TBorderStyle::bsNone);
    l->SetDefaultRowHeight(HauteurLigneDefaut);
    l->SetDefaultColWidth(150);
    l->SetFixedCols(0);
    l->SetFixedRows(0);
    l->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goThumbTracking);
    ListeChoix->SetScrollBars(TScrollStyle::ssVertical);
    ListeChoix->ShowHint = true;
    PanelBoutons = new QWidget(this);
    auto bouton = [this](const char* texte, int resultat) {
        auto* b = new TOLbsSkinButton(PanelBoutons);
        b->SetCaption(QString::fromUtf8(texte));
        b->resize(LargeurBouton, 25);
        b->SetModalResult(resultat);
        return b;
    };
    BoutonValider = bouton("Valider", 0);
    BoutonFermer = bouton("Annuler", 0);
    BoutonNouveau = bouton("Nouveau", 0);
    BoutonFermer->SetCancel(true);
    // Nothing is chosen yet. Agencer and ListeChoixSurSelection enable the button once there is a
    // selection, or at once with SEL_ClicGere.
    BoutonValider->setEnabled(false);
    BoutonValider->OnClick = [this](QObject*) { BoutonValiderClick(); };
    BoutonFermer->OnClick = [this](QObject*) { BoutonFermerClick(); };
    BoutonNouveau->OnClick = [this](QObject*) { BoutonNouveauClick(); };

    ListeChoix->SurParseur = [this](TOLSkinListe*, const std::string& texte) { return ListeChoixSurParseur(texte); };
    ListeChoix->SurRequeteSelection = [this](TOLSkinListe*, TListCoord c) {
        // The delegate's answer does not block the selection, since the function returns true in
        // every case. It is kept for ListeChoixDblClick, which does not validate on a cell that
        // was refused. Row and column are passed without the fixed rows and the tick column.
        CelluleSelectionnable = !Notifiable || Notifiable->LigneSelectionnable(this, c.Y - LignesFixes(),
                                                                               c.X - (Coches() ? 1 : 0));
        return true;
    };
    ListeChoix->SurSelection = [this](TOLSkinListe*) { ListeChoixSurSelection(); };
    ListeChoix->SurAccederHint = [this](TOLSkinListe*, unsigned colonne, unsigned ligne, std::string& nom, int&) {
        std::string texte;
        // Column 1 gives 0 without ticks and -1 with them, so the tick column answers with an
        // empty hint.
        const int c = static_cast<int>(colonne) - 1 - (Coches() ? 1 : 0);
        if (!(Options & SEL_AvecHints) || c < 0)
            return texte;
        nom = ListeChoix->Liste->NomColonneAffichee(static_cast<int>(colonne));
        TexteHint(c, static_cast<std::int32_t>(ligne) - 1, texte);
        return texte;
    };
    ListeChoix->SurAutoriserHint = [](TOLSkinListe*, unsigned, const std::string&) { return false; };
    // Mouse events of a scrolling view arrive at its viewport, so the filter has to sit there to
    // see them before the list does.
    l->viewport()->installEventFilter(this);

    // The fields.
    SetOLSkinData(skinData);
    SetCaption(caption);
    resize(minimumWidth(), height());
    // A single column as wide as the viewport serves until the caller sets others. The floor of 10
    // matches the one in LargeurColonneSelec.
    LargeursColonnes = {std::max(ListeChoix->Liste->viewport()->width(), 10)};
    CocheGrise = ChargerImageRessource(TClasseImage::Bitmap, "CocheGrise");
    CocheVerte = ChargerImageRessource(TClasseImage::Bitmap, "COCHEVERTE");
    Cadre = cadre;
}

TOLSelec::~TOLSelec()
{
    // The dialog can be destroyed while Executer still waits in its loop. Leaving the loop lets
    // that call return with an abandon.
    if (boucle_)
        boucle_->exit(SEL_ResultatAbandon);
}

void TOLSelec::DefinirLargeursColonnes(const std::vector<std::int32_t>& largeurs)
{
    // Only the field changes here; the list shows the new columns at the next Agencer.
    LargeursColonnes.clear();
    for (std::int32_t l : largeurs)
        LargeursColonnes.push_back(LargeurColonneSelec(l));
}

void TOLSelec::DefinirRecherche(bool triee, std::int32_t ligneDepart, std::int32_t colonne)
{
    RechercheTriee = triee;
    LigneDepartRecherche = ligneDepart;
    ColonneRecherche = colonne;
}

void TOLSelec::AttacherDecoration(QWidget* frame, bool repartir)
{
    if (repartir)
        RepartirLargeurs(frame->width(), false);
    // The order matters: setParent hides the widget, so show must follow it, and Agencer comes
    // last because it reserves height only for a decoration visible to the dialog.
    frame->setParent(this);
    Decoration = frame;
    frame->show();
    Agencer();
}

void TOLSelec::Terminer(int resultat)
{
    // Set before anything closes, so that closeEvent and hideEvent see an answer and do not turn
    // it into a cancel.
    setResult(resultat);
    if (Options & SEL_Modale) {
        done(resultat);
        return;
    }
    if (boucle_)
        boucle_->exit(resultat);
    close();
}

std::vector<std::int32_t> TOLSelec::SelectionCourante() const
{
    // Entries go out as signed numbers, so an explicit untick shows as a negative: row 3 ticked is
    // 3, row 3 unticked is -4. PrendreSelection makes the opposite conversion, and a delegate can
    // return the same values from Remplir.
    std::vector<std::int32_t> v;
    for (std::uint32_t e : Selection.Valeurs())
        v.push_back(static_cast<std::int32_t>(e));
    return v;
}

void TOLSelec::PrendreSelection(const std::vector<std::int32_t>& selection)
{
    Selection.Vider();
    for (std::int32_t e : selection)
        Selection.Inserer(static_cast<std::uint32_t>(e));
}

int TOLSelec::Executer(INotifiableSelec* notifiable, std::uint16_t options)
{
    // With ticks the dialog handles the clicks itself, so the list's own multiple selection is
    // dropped and SEL_ClicGere is forced.
    if (options & SEL_Coches) {
        options = static_cast<std::uint16_t>(options & ~SEL_MultiSelection);
        options |= SEL_ClicGere;
    }
    Notifiable = notifiable;
    Options = options;
    if (Options & SEL_Redimensionnable)
        Resizeable = true;
    // Called before Remplir, so the delegate can prepare the dialog before its rows are counted.
    if (Notifiable)
        Notifiable->Initialiser(this);
    std::vector<std::int32_t> selection;
    // A true answer from Remplir means give up: the dialog is not shown and the caller gets an
    // abandon.
    if (Notifiable && Notifiable->Remplir(this, selection, false, NombreLignes)) {
        close();
        return SEL_ResultatAbandon;
    }
    PrendreSelection(selection);
    // Clears the result of an earlier run. closeEvent, hideEvent and changeEvent take any other
    // value as an answer already given.
    setResult(0);
    // Not now (platform::MessageLoop::modalLoopAllowed): abandoned.
    if (!(Options & SEL_SansAttente) && !platform::MessageLoop::modalLoopAllowed()) {
        close();
        return SEL_ResultatAbandon;
    }
    if (Options & SEL_Modale)
        return exec();
    if (Options & SEL_SansAttente) {
        // Nobody waits for this dialog, so it deletes itself when closed. The caller gets 0 at
        // once and must not use the pointer after the closing.
        setAttribute(Qt::WA_DeleteOnClose, true);
        show();
        return 0;
    }
    show();
    QEventLoop boucle;
    // The loop lives on this stack frame. Terminer, closeEvent and the destructor end the wait
    // through the pointer, which is cleared as soon as the wait is over.
    boucle_ = &boucle;
    // The dialog may be deleted during the wait. The guard then reads null, and boucle_ is not
    // written in freed memory.
    QPointer<TOLSelec> moi(this);
    const auto connexion =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &boucle, [&boucle] { boucle.exit(SEL_ResultatAbandon); });
    // Showing the dialog may already have led to its closing. An exit sent before exec has no
    // effect on the loop, so waiting then could last forever; the result already set is returned
    // instead.
    const int resultat = result() != 0 ? result() : boucle.exec();
    QObject::disconnect(connexion);
    if (moi)
        boucle_ = nullptr;
    return resultat;
}

void TOLSelec::showEvent(QShowEvent* e)
{
    TRynStringList* l = ListeChoix->Liste;
    TRynOptions options = 0;
    // When the dialog handles the clicks, the list must not keep a selection of its own beside
    // Selection.
    if (Options & SEL_ClicGere)
        options = SansSelection;
    else if (Options & SEL_MultiSelection)
        options = AvecMultiSelec;
    if (Options & SEL_Modifiable)
        options |= AvecModification;
    if (Options & SEL_LigneCreation)
        options |= AvecCreation;
    l->SetRynOptions(options);
    // With buttons 75 wide this is 75 + 75 + 2 x 3 = 156, or 231 with Nouveau. The width of the
    // window borders is added below, and the total is kept at 160 or more.
    int minimum = BoutonFermer->width() + BoutonValider->width() + 2 * MargeListe;
    if (Options & SEL_BoutonNouveau) {
        minimum += BoutonNouveau->width();
        BoutonNouveau->show();
    } else {
        BoutonNouveau->hide();
    }
    agencement_ = true;
    setMinimumWidth(std::max(minimum + (width() - ClientWidth()), 160));
    agencement_ = false;
    Agencer();
    if (!(Options & SEL_ClicGere))
        l->MontrerSelection();
    TOLSkinFormArrondie::showEvent(e);
}

void TOLSelec::Agencer()
{
    // The former value is put back at the end, so a layout started inside another does not lower
    // the flag too early.
    const bool garde = agencement_;
    agencement_ = true;
    TRynStringList* l = ListeChoix->Liste;
    const int fixes = LignesFixes();
    int visibles = 0;
    // A limit of 0 shows all the rows. A limit of 10 shows 10 rows out of 30 and 4 out of 4, but
    // leaves room for 2 when there is only 1 or none.
    if (NombreLignesVisibles == 0)
        visibles = NombreLignes;
    else if (NombreLignesVisibles < NombreLignes)
        visibles = NombreLignesVisibles;
    else
        visibles = std::max(NombreLignes, 2);
    visibles += fixes;

    // The rows.
    l->SetRowCount(fixes + NombreLignes);
    l->SetFixedRows(fixes);
    l->ViderSelection();
    int excedent = 0;
    for (int i = 0; i < fixes; ++i) {
        const double facteur = HauteursLignesFixes[static_cast<std::size_t>(i)];
        // A factor of zero leaves the fixed row at the default height.
        if (std::fabs(facteur) <= 1.5e-45)
            continue;
        // A factor of 1.5 gives a row of 27, and the 9 pixels above the default are added to the
        // client height below.
        const int hauteur = static_cast<int>(std::floor(HauteurLigneDefaut * facteur + 1.5e-45));
        l->SetRowHeights(i, hauteur);
        excedent = hauteur - HauteurLigneDefaut;
    }
    TListOptions options = l->Options();
    if (Options & SEL_SansLignesVerticales)
        options &= ~(goFixedVertLine | goVertLine);
    else
        options |= goFixedVertLine | goVertLine;
    l->SetOptions(options);
    // Explicit unticks are complements, far above the row count, so this test skips them. The list
    // numbers its selectable lines from 1, hence the + 1, which ListeChoixSurSelection takes off
    // again.
    for (std::uint32_t e : Selection.Valeurs())
        if (e < static_cast<std::uint32_t>(NombreLignes))
            l->SelectionnerLigne(static_cast<int>(e) + 1);
    // When the dialog handles the clicks, an empty selection may be validated too.
    BoutonValider->setEnabled((Options & SEL_ClicGere) || Selection.NombreElements() > 0);

    // The columns.
    l->SupprimerColonnes();
    // The tick column comes first, which is why the other methods take 1 off the column number
    // when ticks are on.
    if (Coches()) {
        ListeChoix->AjouterColonne(
            "Check", LargeurCoche(),
            [this](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
                DessinerCaseCoche(ligne, r, p);
            },
            nullptr,
            [this](TRynStringList*, int, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
                DessinerCaseCoche(ligne, r, p);
            },
            nullptr, "");
    }
    const auto dessin = [this](TRynStringList*, int c, int ligne, const QRect& r, TListRynDrawState etat,
                               QPainter& p) { DessinerCelluleChoix(c, ligne, r, etat, p); };
    const auto edition = [this](TRynStringList*, int c, int ligne, TypeToucheDeValidation&, bool& continuer) {
        EditerCelluleChoix(c, ligne, continuer);
    };
    // The absolute value is used because the sign only marks a fixed column. The names are built
    // from the class name and a number starting at 1.
    for (std::size_t i = 0; i < LargeursColonnes.size(); ++i)
        ListeChoix->AjouterColonne(std::string(metaObject()->className()) + "_" + std::to_string(i + 1),
                                   std::abs(LargeursColonnes[i]), dessin, nullptr, dessin, edition, "");

    // The size.
    SetClientWidth(ListeChoix->LargeurTotaleColonnes() + 2 * MargeListe);
    const int ligneGrille = l->ListLineWidth();
    const int hautListe = (Decoration && Decoration->isVisibleTo(this) ? Decoration->height() : 0) + MargeListe;
    // For 10 visible rows, a grid line of 1 and no decoration: 3 + 19 x 10 + 3 + 1 + 26 = 223.
    SetClientHeight(MargeListe + (HauteurLigneDefaut + ligneGrille) * visibles + hautListe + ligneGrille +
                    HauteurPanelBoutons + excedent);
    const QRect client = contentsRect();
    // QRect::bottom is one less than the real lower edge, hence the + 1.
    PanelBoutons->setGeometry(client.left(), client.bottom() + 1 - HauteurPanelBoutons, client.width(),
                              HauteurPanelBoutons);
    // The buttons are placed from the right: Valider, then Annuler to its left, then Nouveau. In a
    // panel 200 wide, with buttons of 75, the first two stand at 122 and 47.
    int x = PanelBoutons->width() - MargeListe;
    for (TOLbsSkinButton* b : {BoutonValider, BoutonFermer, BoutonNouveau}) {
        if (b->isHidden() && b == BoutonNouveau)
            continue;
        x -= b->width();
        b->move(x, (HauteurPanelBoutons - b->height()) / 2);
    }
    const int decoration = Decoration && Decoration->isVisibleTo(this) ? Decoration->height() : 0;
    if (decoration > 0)
        Decoration->setGeometry(client.left(), client.top(), client.width(), decoration);
    const int haut = client.top() + decoration + MargeListe;
    ListeChoix->setGeometry(client.left() + MargeListe, haut, client.width() - 2 * MargeListe,
                            PanelBoutons->y() - MargeListe - haut);

    // Next to the anchor.
    if (!Cadre.Vide()) {
        QScreen* ecran = QGuiApplication::screenAt(QPoint(Cadre.Left, Cadre.Top));
        // No screen contains the anchor's corner when it lies outside the visible desktop; the
        // primary screen then serves.
        if (!ecran)
            ecran = QGuiApplication::primaryScreen();
        if (ecran)
            move(PlacerPresDuCadre(Cadre, size(), ecran->geometry()));
        // The anchor is used once when the dialog is not modal, so a later refill does not pull
        // back a window the user has moved. A modal dialog is placed again at each layout.
        if (!(Options & SEL_Modale))
            Cadre = {};
    }
    l->viewport()->update();
    agencement_ = garde;
}

// With interieur the width is meant for the columns alone; otherwise the part of the list outside
// its columns is taken off first. The minimum is reduced by the window borders and by that same
// part. False means that a column would have fallen under 10 and that no width has changed.
bool TOLSelec::RepartirLargeurs(int largeur, bool interieur)
{
    int exterieur = interieur ? 0 : ListeChoix->LargeurHorsColonnes();
    const int minimale = minimumWidth() - (width() - ClientWidth()) - exterieur;
    return RepartirLargeursSelec(LargeursColonnes, largeur - exterieur, minimale, Coches() ? LargeurCoche() : 0);
}

std::uint8_t TOLSelec::EtatCoche(std::int32_t ligne)
{
    // Same rule as EtatCocheSelec, but the delegate is asked for its default only when Selection
    // says nothing about the row.
    std::int32_t position = 0;
    if (Selection.Rechercher(static_cast<std::uint32_t>(ligne), position))
        return 1;
    if (Selection.Rechercher(~static_cast<std::uint32_t>(ligne), position))
        return 0;
    return Notifiable ? Notifiable->EtatLigne(this, ligne) : 0;
}

void TOLSelec::BasculerLigne(std::int32_t ligne)
{
    // The default comes from the delegate at each toggle, and decides whether the new state needs
    // an entry. The delegate hears of the change last, with a copy of the finished selection.
    BasculerLigneSelec(Selection, ligne, Notifiable ? Notifiable->EtatLigne(this, ligne) : 0);
    ListeChoix->RedessinerLigne(ligne + LignesFixes());
    if (Notifiable)
        Notifiable->SelectionModifiee(this, SelectionCourante());
}

// ---- Events --------------------------------------------------------------------------

void TOLSelec::ListeChoixMouseDown(const QPoint& point, bool doubleClic)
{
    if (!(Options & SEL_ClicGere))
        return;
    TListCoord cellule;
    ListeChoix->Liste->CelluleAuPoint(point.x(), point.y(), cellule);
    const std::int32_t ligne = cellule.Y - LignesFixes();
    const std::int32_t colonne = cellule.X - (Coches() ? 1 : 0);
    const bool choisissable =
        ligne >= 0 && ligne < NombreLignes && (!Notifiable || Notifiable->LigneSelectionnable(this, ligne, colonne));
    if (!Coches())
        return;
    // The cell's own action comes first, and if the delegate handled it the row is toggled.
    // Otherwise the double click validates when Selection holds exactly one entry. eventFilter has
    // undone the first press, so the count is the one from before the double click.
    if (doubleClic) {
        QRect r;
        ListeChoix->Liste->RectangleCelluleEcran(cellule.X, cellule.Y, r);
        if (ligne >= 0 && ActionCelluleChoix(ligne, colonne, r)) {
            BasculerLigne(ligne);
        } else if (choisissable) {
            CelluleSelectionnable = true;
            if (Selection.NombreElements() == 1)
                BoutonValiderClick();
        }
        return;
    }
    if (choisissable) {
        CelluleSelectionnable = Selection.NombreElements() == 0;
        BasculerLigne(ligne);
    }
}

void TOLSelec::ListeChoixDblClick(Qt::KeyboardModifiers modificateurs)
{
    // Shift and Ctrl serve to extend a selection, so a double click with them does not validate.
    // The flag is lowered in both cases: a later double click needs a newly accepted cell.
    if (!Coches() && CelluleSelectionnable && Selection.NombreElements() > 0 &&
        !(modificateurs & (Qt::ShiftModifier | Qt::ControlModifier))) {
        CelluleSelectionnable = false;
        BoutonValiderClick();
        return;
    }
    CelluleSelectionnable = false;
}

void TOLSelec::ListeChoixSurSelection()
{
    TRynStringList* l = ListeChoix->Liste;
    Selection.Vider();
    bool pris = false;
    // Ranks and lines both count from 1 in the list, while Selection counts rows from 0. Lines
    // outside 1 to NombreLignes are not data rows and are left out.
    for (int rang = 1; rang <= l->NombreLignesSelectionnees(); ++rang) {
        const int ligne = l->LigneSelectionnee(rang);
        if (ligne >= 1 && ligne <= NombreLignes) {
            Selection.Inserer(static_cast<std::uint32_t>(ligne - 1));
            pris = true;
        }
    }
    BoutonValider->setEnabled(pris || (Options & SEL_ClicGere));
    // The focus goes to Valider only when the dialog is on screen. Characters typed after that
    // still reach the list's search through keyPressEvent.
    if (pris && isVisible())
        BoutonValider->setFocus();
    if (Notifiable)
        Notifiable->SelectionModifiee(this, SelectionCourante());
}

void TOLSelec::BoutonValiderClick()
{
    if (!Notifiable) {
        Terminer(SEL_ResultatValide);
        return;
    }
    // A refusal keeps the dialog open: the delegate fills the rows again and supplies the
    // selection to show. If that filling fails too, the dialog ends with an abandon.
    if (Notifiable->Valider(this, SelectionCourante())) {
        Terminer(SEL_ResultatValide);
        return;
    }
    std::vector<std::int32_t> selection;
    if (Notifiable->Remplir(this, selection, false, NombreLignes)) {
        Terminer(SEL_ResultatAbandon);
        return;
    }
    PrendreSelection(selection);
    Agencer();
}

void TOLSelec::BoutonNouveauClick()
{
    if (Notifiable && Notifiable->Nouveau(this))
        Recharger(true);
}

void TOLSelec::Recharger(bool raison)
{
    // Asks the delegate for its rows again, after Nouveau or a cell action. The new selection is
    // taken before the delegate is told of it, and the layout comes last because the row count may
    // have changed.
    std::vector<std::int32_t> selection;
    if (Notifiable && Notifiable->Remplir(this, selection, raison, NombreLignes)) {
        Terminer(SEL_ResultatAbandon);
        return;
    }
    PrendreSelection(selection);
    if (Notifiable)
        Notifiable->SelectionModifiee(this, SelectionCourante());
    Agencer();
}

bool TOLSelec::ActionCelluleChoix(std::int32_t ligne, std::int32_t colonne, const QRect& rectangle)
{
    if (!Notifiable)
        return false;
    // The delegate's code says what its action requires: 0 nothing was done, 1 fill the list
    // again, 2 repaint it, any other value nothing more. True tells the caller that the click has
    // been used.
    switch (Notifiable->ActionCellule(this, ligne, colonne, rectangle)) {
    case 0:
        return false;
    case 1:
        Recharger(true);
        return true;
    case 2:
        ListeChoix->Liste->viewport()->update();
        return true;
    default:
        return true;
    }
}

void TOLSelec::EditerCelluleChoix(int colonne, int ligne, bool& continuer)
{
    // The list does not go on with an edit of its own; the request becomes the cell's action
    // instead. Fixed rows have none.
    continuer = false;
    const std::int32_t l = ligne - LignesFixes();
    if (l < 0)
        return;
    QRect r;
    ListeChoix->Liste->RectangleCelluleEcran(colonne, ligne, r);
    // Once the action has used the click, the double click that may follow must not validate the
    // dialog.
    if (ActionCelluleChoix(l, colonne - (Coches() ? 1 : 0), r))
        CelluleSelectionnable = false;
}

void TOLSelec::DessinerCelluleChoix(int colonne, int ligne, const QRect& rectangle, TListRynDrawState etat,
                                    QPainter& p)
{
    const std::int32_t l = ligne - LignesFixes();
    const std::int32_t c = colonne - (Coches() ? 1 : 0);
    unsigned alignement = (l < 0 || (Options & SEL_TexteCentre)) ? DT_CENTER : DT_LEFT;
    p.save();
    bool coche = false;
    if (Coches()) {
        std::int32_t position = 0;
        // With ticks, the flag says that Selection holds an entry for the row, of either kind.
        // Without them it follows the list's own selection.
        coche = l >= 0 && (Selection.Rechercher(static_cast<std::uint32_t>(l), position) ||
                           Selection.Rechercher(~static_cast<std::uint32_t>(l), position));
    } else {
        coche = (etat & gdSelected) != 0;
    }
    QFont police = p.font();
    QBrush pinceau = p.brush();
    QRect r = rectangle;
    std::string texte;
    // TexteCellule may change the font, brush, rectangle and alignment as well as the text, so
    // they are applied to the painter afterwards. Rows past the data are not asked for and keep an
    // empty text.
    if (l < NombreLignes)
        TexteCellule(c, l, coche, police, pinceau, r, alignement, texte);
    p.setFont(police);
    p.setBrush(pinceau);
    DessinerTexteCellule(p, r, 2, alignement | DT_SINGLELINE, VersQString(texte), 2);
    // Drawn after the text and with the full rectangle, so custom drawing can cover the whole
    // cell.
    DessinerCellule(c, l, rectangle, p, coche);
    p.restore();
}

void TOLSelec::DessinerCaseCoche(int ligne, const QRect& rectangle, QPainter& p)
{
    p.fillRect(rectangle, p.brush());
    const std::int32_t l = ligne - LignesFixes();
    // Column -1 stands for the tick column here; a true answer means that the tick has been drawn
    // by the override.
    if (DessinerCellule(-1, l, rectangle, p, false))
        return;
    // Fixed rows show the green tick, and rows past the data show none.
    const std::uint8_t etat = l < 0 ? 1 : (l < NombreLignes ? EtatCoche(l) : 0);
    const QImage* image = etat == 1 ? &CocheVerte : etat == 2 ? &CocheGrise : nullptr;
    if (!image)
        return;
    // The conversion gives the copy an alpha channel. Pixels of the background colour become fully
    // transparent, and the loaded picture itself is not altered.
    QImage transparente = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < transparente.height(); ++y)
        for (int x = 0; x < transparente.width(); ++x)
            if ((transparente.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                transparente.setPixel(x, y, 0);
    p.drawImage(rectangle.left() + (rectangle.width() - image->width()) / 2,
                rectangle.top() + (rectangle.height() - image->height()) / 2, transparente);
}

int TOLSelec::ListeChoixSurParseur(const std::string& texte)
{
    if ((Options & SEL_SansRecherche) || NombreLignes < 1 || texte.empty())
        return -1;
    std::int32_t r = ChercherTexte(texte);
    // The value -2 means that the delegate has no search of its own, so the dialog searches. Other
    // negative answers go back as they are, and a row found becomes a list line: row 0 gives 1.
    if (r == -2)
        r = RechercherTexte(texte);
    return r >= 0 ? r + 1 : r;
}

// Case is ignored. In a sorted list the first text not below the one typed wins, or the last row
// if there is none: with Ana, Luc, Zoe, typing b gives row 1 and zz gives row 2. In an unsorted
// list the text must begin with what was typed, so b gives -1 and lu gives row 1.
std::int32_t TOLSelec::RechercherTexte(const std::string& texte)
{
    const std::string cherche = minuscules(texte);
    for (std::int32_t ligne = std::max(LigneDepartRecherche, 0); ligne < NombreLignes; ++ligne) {
        QFont police;
        QBrush pinceau;
        QRect r(0, 0, ListeChoix->width(), HauteurLigneDefaut);
        unsigned alignement = DT_LEFT;
        std::string t;
        TexteCellule(ColonneRecherche, ligne, false, police, pinceau, r, alignement, t);
        const std::string lu = minuscules(rogner(t));
        if (RechercheTriee) {
            if (lu >= cherche)
                return ligne;
        } else if (lu.compare(0, cherche.size(), cherche) == 0) {
            return ligne;
        }
    }
    return RechercheTriee ? NombreLignes - 1 : -1;
}

void TOLSelec::TexteCellule(std::int32_t, std::int32_t, bool, QFont&, QBrush&, QRect&, unsigned&, std::string& texte)
{
    texte.clear();
}

// False tells DessinerCaseCoche that nothing was drawn, so it paints the usual tick.
bool TOLSelec::DessinerCellule(std::int32_t, std::int32_t, const QRect&, QPainter&, bool) { return false; }

std::int32_t TOLSelec::ChercherTexte(const std::string& texte)
{
    return Notifiable ? Notifiable->ChercherTexte(this, texte) : -2;
}

void TOLSelec::TexteHint(std::int32_t, std::int32_t, std::string& texte) { texte.clear(); }

void TOLSelec::closeEvent(QCloseEvent* e)
{
    // A closing without an answer counts as a cancel. The result is settled before the loop is
    // left, because the loop hands it to Executer.
    if (result() == 0)
        setResult(SEL_ResultatAnnule);
    if (boucle_)
        boucle_->exit(result());
    TOLSkinFormArrondie::closeEvent(e);
}

void TOLSelec::hideEvent(QHideEvent* e)
{
    TOLSkinFormArrondie::hideEvent(e);
    // Hiding the dialog before an answer cancels it, unless SEL_ResteOuverte is set. Closing may
    // hide it again, and fermeture_ stops that second pass.
    if (!(Options & SEL_ResteOuverte) && result() == 0 && !fermeture_) {
        fermeture_ = true;
        if (Options & SEL_Modale)
            done(SEL_ResultatAnnule);
        else
            close();
        fermeture_ = false;
    }
}

void TOLSelec::changeEvent(QEvent* e)
{
    TOLSkinFormArrondie::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        etaitActive_ = true;
        return;
    }
    // Losing the activation to a window of its own (a message it shows)
    // does not count.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && isAncestorOf(active))
        return;
    // The dialog must have been active once: a change of activation while it opens does not cancel
    // it.
    if (etaitActive_ && isVisible() && !(Options & SEL_ResteOuverte) && result() == 0)
        Terminer(SEL_ResultatAnnule);
}

void TOLSelec::keyPressEvent(QKeyEvent* e)
{
    const QString texte = e->text();
    // Sends typed characters to the list for its search, whichever child has the focus. A key the
    // list ignores comes back here through its parents; the flag then lets it go to the base class
    // instead of round again.
    if (!gardeTouche_ && !texte.isEmpty() && texte.at(0).isPrint()) {
        gardeTouche_ = true;
        QKeyEvent copie(e->type(), e->key(), e->modifiers(), texte);
        QApplication::sendEvent(ListeChoix->Liste, &copie);
        gardeTouche_ = false;
        return;
    }
    TOLSkinFormArrondie::keyPressEvent(e);
}

bool TOLSelec::eventFilter(QObject* objet, QEvent* e)
{
    if (objet == ListeChoix->Liste->viewport()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* souris = static_cast<QMouseEvent*>(e);
            const bool doubleClic = e->type() == QEvent::MouseButtonDblClick;
            if (souris->button() == Qt::LeftButton && (Options & SEL_ClicGere)) {
                // The second press of a double click comes here as a press
                // and then as a double click: the double click takes the
                // place of that press, so what the press did is undone.
                if (doubleClic) {
                    // Both the selection and the flag return to what they were before the first
                    // press, so a double click does not leave its row toggled by that press.
                    Selection.Remplacer(avantPression_);
                    CelluleSelectionnable = celluleAvantPression_;
                    ListeChoix->Liste->viewport()->update();
                } else {
                    avantPression_ = Selection.Valeurs();
                    celluleAvantPression_ = CelluleSelectionnable;
                }
                ListeChoixMouseDown(souris->position().toPoint(), doubleClic);
                // The event stops here, so the list does not treat the same press as well.
                return true;
            }
            if (doubleClic && souris->button() == Qt::LeftButton) {
                // The list runs its own double click first, then the dialog decides.
                const Qt::KeyboardModifiers modificateurs = souris->modifiers();
                QMetaObject::invokeMethod(
                    this, [this, modificateurs] { ListeChoixDblClick(modificateurs); }, Qt::QueuedConnection);
            }
        }
    }
    return TOLSkinFormArrondie::eventFilter(objet, e);
}

// ---- With handlers -------------------------------------------------------------------

TOLSelecAvecHandlers::TOLSelecAvecHandlers(QWidget* proprietaire, const std::string& caption,
                                           TOLbsSkinData* skinData, const TRectangleEcran& cadre,
                                           TSurTexteCellule surTexteCellule, TSurDessinerCellule surDessinerCellule,
                                           TSurTexteHint surTexteHint)
    : TOLSelec(proprietaire, caption, skinData, cadre), SurTexteCellule(std::move(surTexteCellule)),
      SurDessinerCellule(std::move(surDessinerCellule)), SurTexteHint(std::move(surTexteHint))
{
}

void TOLSelecAvecHandlers::TexteCellule(std::int32_t colonne, std::int32_t ligne, bool coche, QFont& police,
                                        QBrush& pinceau, QRect& rectangle, unsigned& alignement, std::string& texte)
{
    // Without a handler the base class answers, here with an empty text.
    if (SurTexteCellule)
        SurTexteCellule(this, colonne, ligne, coche, police, pinceau, rectangle, alignement, texte);
    else
        TOLSelec::TexteCellule(colonne, ligne, coche, police, pinceau, rectangle, alignement, texte);
}

bool TOLSelecAvecHandlers::DessinerCellule(std::int32_t colonne, std::int32_t ligne, const QRect& rectangle,
                                           QPainter& canevas, bool coche)
{
    // The handler's answer counts for the tick column, where true replaces the usual tick.
    // DessinerCelluleChoix does not use it for the other columns.
    if (SurDessinerCellule)
        return SurDessinerCellule(this, colonne, ligne, rectangle, canevas, coche);
    return TOLSelec::DessinerCellule(colonne, ligne, rectangle, canevas, coche);
}

void TOLSelecAvecHandlers::TexteHint(std::int32_t colonne, std::int32_t ligne, std::string& texte)
{
    if (SurTexteHint)
        SurTexteHint(this, colonne, ligne, texte);
    else
        TOLSelec::TexteHint(colonne, ligne, texte);
}
