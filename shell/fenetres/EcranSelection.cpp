/*
 * Runs a pop-up list of users for two jobs: ticking the administrators of a planning, and picking
 * users to assign to a group on a planning. Each entry point checks its planning, fills a table of
 * its own with the candidates, gives the list its columns and callbacks, then runs the pop-up
 * beside the control. The callbacks reach a record through the pop-up's table and look the user up
 * again by number. Nothing is written to the user base while the pop-up is open: a validation
 * function does it after the modal loop has ended with mrOk.
 */
#include "shell/fenetres/EcranSelection.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "platform/MessageLoop.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"
#include "shell/fenetres/TexteQt.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLDessinTexte.h"
#include "ui/base/OLPNGImage.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/grille/OLSkinListe.h"
#include "ui/style/SkinsApplicationQZ.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The width the system gives a vertical scroll bar.
constexpr int LargeurBarreVerticale = 17;

// The tables of the entry points under way, in the order they began: a
// pop-up's change waits for the data server once the pop-up has closed, and
// another list may open its own pop-up meanwhile, and a third one during
// that one's wait. The entry points end in any order; each frees its own
// table alone, which its pop-up and its validation read until then.
std::vector<std::unique_ptr<TTableSelection>> tablesSelection;

// The table of one entry point, freed at its end in every case.
struct TableDuTraitement {
    // The vector may move its unique_ptr when it grows, but the table itself stays where it was
    // allocated, so this pointer remains valid while other entry points add theirs.
    TableDuTraitement() : propre(tablesSelection.emplace_back(std::make_unique<TTableSelection>()).get()) {}
    ~TableDuTraitement()
    {
        // The table is found by its address, not taken from the end: if A begins, then B, and A
        // ends first, removing the last one would free B's table while its pop-up still reads it.
        std::erase_if(tablesSelection, [this](const std::unique_ptr<TTableSelection>& t) { return t.get() == propre; });
    }
    TTableSelection* const propre;
    TableDuTraitement(const TableDuTraitement&) = delete;
    TableDuTraitement& operator=(const TableDuTraitement&) = delete;
};

// The user's position (from 1) in the code order of the user table.
std::uint32_t RangCodeUtilisateur(std::uint32_t numero)
{
    // An unknown user gets 0, which comes before every real rank, since those start at 1.
    const auto& t = BaseUtilisateurs().Utilisateurs;
    const long i = t.Chercher(numero);
    if (i < 0)
        return 0;
    return RangUtilisateur(t.Enregistrement(static_cast<std::size_t>(i)));
}

// The user of a record, nullptr when he no longer exists; the table's
// current record is kept.
const TypeUtilisateur* UtilisateurDe(const TEnregistrementSelection& e)
{
    // The result points into the user table. The painting callbacks ask for it again at each cell
    // instead of keeping it, because a user may be deleted while the pop-up is open.
    const auto& t = BaseUtilisateurs().Utilisateurs;
    const long i = t.Chercher(e.NumeroUtilisateur);
    return i < 0 ? nullptr : &t.Enregistrement(static_cast<std::size_t>(i));
}

void Message(const char* cleTexte, const char* cleTitre)
{
    AfficherMessage(true, TexteCle(cleTexte), TexteCle(cleTitre), GMStandard, MDBOk);
}

// The green check mark (drawn when no other unit declared one).
QImage DessinerCocheVerte()
{
    // The magenta background marks the pixels that DessinerCoche makes transparent. Antialiasing
    // stays off because edge pixels mixed from green and magenta would not equal that exact colour
    // and would show as a fringe.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen stylo(QColor(0, 150, 0), 3);
    stylo.setCapStyle(Qt::SquareCap);
    p.setPen(stylo);
    p.drawLine(3, 8, 6, 11);
    p.drawLine(6, 11, 12, 4);
    return image;
}

QImage ChargerCocheVerte()
{
    // The drawing is declared under the resource name only when that name has none, so the same
    // load below serves both cases.
    if (!DessinerRessourceImage(TTypeRessourceImage::Png, "COCHEVERTE"))
        DeclarerRessourceImage(TTypeRessourceImage::Png, "COCHEVERTE", DessinerCocheVerte);
    return ChargerImageRessource(TClasseImage::Png, "COCHEVERTE");
}

void DessinerCoche(QPainter& p, const QRect& r, const QImage& coche)
{
    // The source may have no alpha channel, so a copy that has one is made. The mask ignores alpha
    // in the comparison, and the value 0 is a fully transparent pixel. In a column 45 wide, a
    // 16-pixel mark starts 14 pixels from the left.
    QImage image = coche.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                image.setPixel(x, y, 0);
    p.drawImage(r.left() + (r.width() - image.width()) / 2, r.top(), image);
}

// The common start of both entry points: the pop-up, hidden, with its texts.
// Its parent is the window of the control it opens for: the window active
// then may be another pop-up, hidden, whose change waits for the data
// server, and freed at its end with its children, this one among them.
std::unique_ptr<TEcranSelec> CreerEcranSelec(QWidget* controle)
{
    auto ecran = std::make_unique<TEcranSelec>(controle ? controle->window() : QApplication::activeWindow());
    ecran->SetOLSkinData(DonneesSkinParDefaut());
    ecran->SetCaption(TexteCle("EcranSelectionEcrSelecUtilisateurs"));
    ecran->BoutonValider->SetCaption(TexteCleQ("EcranSelectionSupConstValider"));
    ecran->BoutonAnnuler->SetCaption(TexteCleQ("EcranSelectionSupConstFermer"));
    for (TOLbsSkinButton* b : {ecran->BoutonValider, ecran->BoutonAnnuler})
        b->setFixedSize(75, 25);
    return ecran;
}

// The client width of a pop-up: its columns and a vertical scroll bar.
void AjusterLargeur(TEcranSelec& ecran)
{
    // To be called once the columns exist and before the pop-up is placed, since placing uses its
    // width. Columns of 45, 45 and 120 give 210 + 17 = 227 pixels.
    TRynStringList& l = *ecran.ListeSelection->Liste;
    int largeur = 0;
    for (int c = 0; c < l.ColCount(); ++c)
        largeur += l.ColWidths(c);
    ecran.SetClientWidth(largeur + LargeurBarreVerticale);
}

// Validation of the administrators pop-up, on that planning.
bool ValiderAdministrateurs(const TTableSelection& table, std::uint32_t planning)
{
    // The group is looked up again, as it may have gone while the pop-up was open. Without it
    // there is nothing to assign or remove.
    const std::uint32_t groupe = NumeroGroupeAdministration();
    if (groupe == 0)
        return true;
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
    // ParNumero returns a copy, so the users are handled in number order and not in the displayed
    // code order.
    for (const TEnregistrementSelection& e : table.ParNumero()) {
        // A user deleted since the list was filled is passed over.
        if (!b.TrouverUtilisateurParNumero(e.NumeroUtilisateur))
            continue;
        // Every ticked user is assigned, including one who already was. An unticked user loses his
        // assignment on this planning only if it is to the administration group; one to another
        // group is left alone. The search must come before Courant and the deletion, because it
        // makes that assignment the current one.
        if (e.Coche) {
            AffecterUtilisateur(e.NumeroUtilisateur, groupe, planning);
        } else if (b.TrouverAffectation(planning, e.NumeroUtilisateur) && b.Affectations.Courant()->Groupe == groupe) {
            ::SupprimerAffectationCourante();
        }
    }
    return true;
}

// Validation of the users pop-up: the selected lines assigned with the group.
bool ValiderSelectionUtilisateurs(TEcranSelec* ecran, std::uint32_t groupe, std::uint32_t planning)
{
    TRynStringList& l = *ecran->ListeSelection->Liste;
    // Valider with no line selected changes nothing and still counts as done.
    if (l.NombreLignesSelectionnees() == 0 || !ecran->Table)
        return true;
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
    TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
    // All the numbers are gathered before the first assignment, since an assignment may wait for
    // the data server: from then on neither the selection nor the table is read again.
    std::vector<std::uint32_t> utilisateurs;
    for (int i = 1; i <= l.NombreLignesSelectionnees(); ++i)
        if (TEnregistrementSelection* e = ecran->Table->Ligne(l.LigneSelectionnee(i)))
            utilisateurs.push_back(e->NumeroUtilisateur);
    // Looked up again at each turn, as a user may have disappeared during the wait of an earlier
    // assignment.
    for (std::uint32_t u : utilisateurs)
        if (b.TrouverUtilisateurParNumero(u))
            AffecterUtilisateur(u, groupe, planning);
    return true;
}

} // namespace

// ---- TTableSelection ---------------------------------------------------------------

bool TTableSelection::Ajouter(const TEnregistrementSelection& e)
{
    // A user has one line at most: a second record with the same number is refused and the first
    // is kept unchanged.
    for (const auto& x : lignes_)
        if (x.NumeroUtilisateur == e.NumeroUtilisateur)
            return false;
    // upper_bound relies on the ascending ranks that each insertion here maintains. With ranks 2
    // and 5 present, a 3 goes between them and another 5 goes last, after its equal.
    const auto ou = std::upper_bound(lignes_.begin(), lignes_.end(), e,
                                     [](const auto& a, const auto& b) { return a.RangCode < b.RangCode; });
    lignes_.insert(ou, e);
    return true;
}

// Lines count from 1; 0 and Nombre() + 1 both give nullptr. The pointer leads into the vector, so
// a later Ajouter may make it invalid.
TEnregistrementSelection* TTableSelection::Ligne(int n)
{
    return n >= 1 && n <= Nombre() ? &lignes_[static_cast<std::size_t>(n - 1)] : nullptr;
}

// Sorts a copy: the displayed order stays as it is, and changes made to the result do not reach
// the table.
std::vector<TEnregistrementSelection> TTableSelection::ParNumero() const
{
    std::vector<TEnregistrementSelection> v = lignes_;
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.NumeroUtilisateur < b.NumeroUtilisateur; });
    return v;
}

// Gives the table of the entry point begun last among those still running, which is not
// necessarily the one whose pop-up is calling.
TTableSelection* TableSelection() { return tablesSelection.empty() ? nullptr : tablesSelection.back().get(); }

// ---- TEcranSelec ---------------------------------------------------------------------

TEcranSelec::TEcranSelec(QWidget* parent) : TOLSkinFormArrondie(parent)
{
    // Builds what both uses share. The columns, the fixed rows and the options differ, so each
    // entry point sets them before running the pop-up.
    setObjectName("EcranSelec");
    SetFermer(true);
    SetAide(false);
    SetConfiguration(false);
    SetClientWidth(282);
    SetClientHeight(288);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    ListeSelection = new TOLSkinListe(this);
    QFont police("Arial");
    police.setPixelSize(12);
    police.setBold(true);
    ListeSelection->Liste->setFont(police);
    ListeSelection->Liste->SetDefaultRowHeight(17);
    ListeSelection->Liste->SetDefaultMinColWidth(0);
    ListeSelection->Liste->SetFixedRows(0);
    ListeSelection->Liste->SetFixedCols(0);
    ListeSelection->SetScrollBars(TScrollStyle::ssVertical);
    disposition->addWidget(ListeSelection, 1);

    PanelBoutons = new QWidget(this);
    PanelBoutons->setFixedHeight(30);
    auto* boutons = new QHBoxLayout(PanelBoutons);
    boutons->setContentsMargins(0, 4, 4, 1);
    boutons->setSpacing(4);
    boutons->addStretch(1);
    BoutonAnnuler = new TOLbsSkinButton(PanelBoutons);
    BoutonAnnuler->SetCancel(true);
    BoutonAnnuler->SetModalResult(mrCancel);
    BoutonValider = new TOLbsSkinButton(PanelBoutons);
    // This result is what ExecuterEcranSelec tests before it calls the validation; the click
    // handler itself changes no data.
    BoutonValider->SetModalResult(mrOk);
    BoutonValider->OnClick = [this](QObject*) { BoutonValiderClick(); };
    boutons->addWidget(BoutonAnnuler, 0, Qt::AlignTop);
    boutons->addWidget(BoutonValider, 0, Qt::AlignTop);
    disposition->addWidget(PanelBoutons);

    ImageCoche = ChargerCocheVerte();

    TRynStringList* l = ListeSelection->Liste;
    // One test serves all three callbacks: only a row with a record may be reached or selected. In
    // the administrators list it keeps the user off the title row, which has none.
    l->SurAccederAuPremier = [this](TRynCustomList*, TListCoord c) { return EnregistrementLigne(c.Y) != nullptr; };
    l->SurAvancer = l->SurAccederAuPremier;
    l->SurRequeteSelection = l->SurAccederAuPremier;
}

TEcranSelec::~TEcranSelec() = default;

TEnregistrementSelection* TEcranSelec::EnregistrementLigne(int ligneGrille) const
{
    // The constructor installs callbacks that come here before an entry point has set Table.
    if (!Table)
        return nullptr;
    return Table->Ligne(ligneGrille - ListeSelection->Liste->FixedRows() + 1);
}

// Only takes the pop-up off the screen: the assignments are made by ExecuterEcranSelec, after the
// loop.
void TEcranSelec::BoutonValiderClick() { hide(); }

// QDialog would end with 0 here; mrCancel gives Escape the same result as the Fermer button.
void TEcranSelec::reject() { done(mrCancel); }

// ---- Running the pop-up ----------------------------------------------------------------

QPoint PlacerEcranSelec(const QRect& ancre, const QRect& popup, const QSize& ecran)
{
    // Works on plain rectangles, without any window. An anchor coordinate of 0 leaves the pop-up's
    // own position on that axis; a negative top does so too.
    const int gauche = ancre.x(), haut = ancre.y(), droite = ancre.x() + ancre.width();
    const QPoint centre((ecran.width() - popup.width()) / 2, (ecran.height() - popup.height()) / 2);
    QPoint p = popup.topLeft();
    if (haut > 0) {
        // The top goes 12 pixels above the anchor's. On a screen 1080 high, a pop-up of 288 for an
        // anchor at 900 would end at 888 + 288 = 1176, so it is centred: y = 396.
        p.setY(haut - 12);
        if (p.y() + popup.height() > ecran.height())
            p = centre;
    }
    if (gauche != 0) {
        // The right side is tried first, then the left. On a screen 1920 wide, a pop-up of 227 for
        // an anchor from 1800 to 1880 would reach 2107, so it goes to 1800 - 227 = 1573. If
        // neither side has room, both coordinates become the centre's, replacing the height chosen
        // above; otherwise only x changes.
        if (droite + popup.width() < ecran.width())
            p.setX(droite);
        else if (gauche - popup.width() > 0)
            p.setX(gauche - popup.width());
        else
            p = centre;
    }
    return p;
}

QRect AncreControle(QWidget* controle, int largeurPopup, bool aDroite)
{
    const QPoint point(controle->x() - (aDroite ? 0 : largeurPopup), controle->y());
    return QRect(controle->mapToGlobal(point), controle->size());
}

int ExecuterEcranSelec(TEcranSelec* ecran, const QRect& ancre, TValidationSelec validation)
{
    // Table, columns and width must be ready before this call. The pop-up's modal result is
    // returned, whatever the validation returns.
    TRynStringList& l = *ecran->ListeSelection->Liste;
    l.ViderSelection();
    // The line count comes from the table as filled; without a table the list is empty.
    l.DefinirNombreLignes(ecran->Table ? ecran->Table->Nombre() : 0, 1, 0);
    const QScreen* ecranSysteme = ecran->screen() ? ecran->screen() : QGuiApplication::primaryScreen();
    const QSize taille = ecranSysteme ? ecranSysteme->size() : QSize(1920, 1080);
    ecran->move(PlacerEcranSelec(ancre, ecran->frameGeometry(), taille));
    ecran->ValidationSelec = std::move(validation);
    // Clears an earlier result, so that a pop-up closed by a mere hide() is not taken for a
    // validated one.
    ecran->setResult(0);
    // Where no modal loop may run, the answer is the same as a refusal: the pop-up is not shown
    // and the validation not called.
    if (!platform::MessageLoop::modalLoopAllowed())
        return mrCancel;
    const int resultat = ecran->exec();
    // Hidden before the validation, which may wait for the data server, so that the user does not
    // face a pop-up that no longer answers.
    ecran->hide();
    // When the program is quitting, even a click on Valider is dropped and no change is sent.
    if (platform::MessageLoop::quitRequested())
        return mrCancel;
    // The change is sent from here, not from the pop-up's loop: a list runs
    // this on its fiber, whose wait for the data server then suspends it,
    // as for every other change of a list, instead of waiting nested in
    // that loop (a window opened meanwhile would hold it, and the data
    // server's message would be taken for the Valider click's window).
    if (resultat == mrOk && ecran->ValidationSelec)
        ecran->ValidationSelec(ecran);
    return resultat;
}

// Both entry points leave these two accounts out of their candidates, whatever their rights.
bool EstUtilisateurInterne(const TypeUtilisateur& u)
{
    return u.Code == CODE_SUPERVISEUR || u.Code == CODE_INVITE;
}

// The rank is one more than the number of users that come before this one, equal codes being
// ordered by number. For AB (7), AB (3) and CD (5), user 3 gets 1, user 7 gets 2 and user 5 gets
// 3. Each call reads the whole table.
std::uint32_t RangUtilisateur(const TypeUtilisateur& u)
{
    const auto& t = BaseUtilisateurs().Utilisateurs;
    std::uint32_t rang = 1;
    for (std::size_t j = 0; j < t.Nombre(); ++j) {
        const TypeUtilisateur& v = t.Enregistrement(j);
        const int c = CompareText(v.Code, u.Code);
        if (c < 0 || (c == 0 && v.Numero < u.Numero))
            ++rang;
    }
    return rang;
}

std::uint32_t NumeroGroupeAdministration()
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(b.Groupes);
    // The group is known only by its name in the language module, so its number is searched for at
    // each call; 0 means that no group has that name.
    return ChercherGroupeParNom(TexteCle("GroupeUtilisateursAdministration")) ? b.Groupes.Courant()->Numero : 0;
}

bool EditerAdministrateursProfil(QWidget* controle, std::uint32_t planning, bool ADroite)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    {
        TPositionTableUtilisateurs<TypeProfilServeur> pp(b.ProfilsServeurs);
        if (!b.TrouverProfilServeurParNumero(planning))
            return false;
    }
    // Declared before the pop-up, hence destroyed after it: the table outlives the pop-up that
    // points to it on every way out.
    TableDuTraitement table;
    std::unique_ptr<TEcranSelec> ecran = CreerEcranSelec(controle);
    ecran->Table = table.propre;

    // The candidates.
    const std::uint32_t groupe = NumeroGroupeAdministration();
    // Without that group the pop-up still opens, with its title row alone, and validating it
    // changes nothing.
    if (groupe != 0) {
        TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
        TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
        // The numbers are copied first because the searches in the loop below move the table's
        // current record.
        std::vector<std::uint32_t> numeros;
        for (std::size_t i = 0; i < b.Utilisateurs.Nombre(); ++i)
            numeros.push_back(b.Utilisateurs.Enregistrement(i).Numero);
        std::sort(numeros.begin(), numeros.end());
        for (std::uint32_t n : numeros) {
            // This search makes n the current user, which the next line reads.
            // EstAdministrateurDuProfil is given the planning alone, so it too needs the search
            // done first.
            if (!b.TrouverUtilisateurParNumero(n))
                continue;
            const TypeUtilisateur& u = *b.Utilisateurs.Courant();
            if (EstUtilisateurInterne(u) || !u.AutoriseAdministrer)
                continue;
            // A user already assigned to another group on this planning is not offered; one
            // without an assignment, or already in the administration group, is.
            if (b.TrouverAffectation(planning, n) && b.Affectations.Courant()->Groupe != groupe)
                continue;
            // The tick starts from the present state, so validating an untouched list removes
            // nobody.
            table.propre->Ajouter({n, RangCodeUtilisateur(n), b.EstAdministrateurDuProfil(planning)});
        }
        if (table.propre->Nombre() == 0) {
            Message("EcranSelectionAucunAdministrateurDisponible", "EcranSelectionAffectationImpossible");
            return false;
        }
    }

    // The columns: the tick, the code, the name.
    TOLSkinListe& liste = *ecran->ListeSelection;
    TRynStringList& l = *liste.Liste;
    l.SupprimerColonnes();
    // The callbacks take a plain pointer, as a unique_ptr cannot be copied into them. The list
    // that holds them is a child of the pop-up and does not outlive it.
    TEcranSelec* e = ecran.get();
    const auto entete = [e](TRynStringList* l, int colonne, int ligne, const QRect& r, TListRynDrawState, QPainter& p) {
        if (ligne != 0)
            return;
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        // Columns are told apart by the names given when they are added, \"1\" for the tick, \"2\"
        // for the code and \"3\" for the name. The index received counts from 0, the one passed on
        // from 1.
        const std::string nom = l->NomColonneAffichee(colonne + 1);
        if (nom == "1") {
            p.fillRect(r, p.brush());
            DessinerCoche(p, r, e->ImageCoche);
        } else {
            DessinerTexteCellule(p, r, 1, DT_CENTER, TexteCleQ(nom == "2" ? "EcranSelectionCode" : "EcranSelectionNom"),
                                 2);
        }
    };
    const auto cellule = [e](TRynStringList* l, int colonne, int ligne, const QRect& r, TListRynDrawState,
                             QPainter& p) {
        const TEnregistrementSelection* s = e->EnregistrementLigne(ligne);
        // A user deleted while the pop-up is open leaves a line with nothing drawn in it.
        const TypeUtilisateur* u = s ? UtilisateurDe(*s) : nullptr;
        if (!u)
            return;
        const std::string nom = l->NomColonneAffichee(colonne + 1);
        if (nom == "1") {
            p.fillRect(r, p.brush());
            if (s->Coche)
                DessinerCoche(p, r, e->ImageCoche);
        } else {
            DessinerTexteCellule(p, r, 2, DT_CENTER, VersQString(nom == "2" ? u->Code : u->Affichage), 2);
        }
    };
    const auto edition = [e](TRynStringList*, int, int ligne, TypeToucheDeValidation&, bool& continuer) {
        if (TEnregistrementSelection* s = e->EnregistrementLigne(ligne)) {
            // The tick changes in the pop-up's table only, so Fermer discards it with the table.
            // The line is redrawn because the grid holds no copy of that value.
            s->Coche = !s->Coche;
            e->ListeSelection->RedessinerLigne(ligne);
        }
        continuer = false;
    };
    for (const auto& [nom, largeur] : {std::pair{"1", 45}, {"2", 45}, {"3", 120}})
        liste.AjouterColonne(nom, largeur, entete, nullptr, cellule, edition, "");
    // The title row shifts the records down by one, which EnregistrementLigne takes off again.
    l.SetFixedRows(1);
    // No multiple selection here: the ticks carry the choice, and the validation does not look at
    // the selected lines.
    l.SetRynOptions(AvecModification);
    l.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    AjusterLargeur(*ecran);

    // Computed after AjusterLargeur, because the anchor depends on the pop-up's final width.
    const QRect ancre = AncreControle(controle, ecran->width(), ADroite);
    // The planning's number is captured by value; the table is reached through the pop-up handed
    // to the function.
    const int resultat =
        ExecuterEcranSelec(ecran.get(), ancre, [planning](TEcranSelec* s) { return ValiderAdministrateurs(*s->Table, planning); });
    return resultat == mrOk;
}

bool AjouterUtilisateursProfil(TOLSkinListe* liste, std::uint32_t groupe, std::uint32_t planning)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    bool administration = false;
    {
        TPositionTableUtilisateurs<TypeGroupeUtilisateurs> pg(b.Groupes);
        if (!b.TrouverGroupeParNumero(groupe))
            return false;
        // Read while the group just found is still the current one. It decides below which users
        // are offered and which message is shown when there are none.
        administration = b.GroupeCourantAdministrateur();
        TPositionTableUtilisateurs<TypeProfilServeur> pp(b.ProfilsServeurs);
        if (!b.TrouverProfilServeurParNumero(planning))
            return false;
    }
    TableDuTraitement table;
    std::unique_ptr<TEcranSelec> ecran = CreerEcranSelec(liste);
    ecran->Table = table.propre;
    {
        TPositionTableUtilisateurs<TypeUtilisateur> pu(b.Utilisateurs);
        TPositionTableUtilisateurs<TypeAffectation> pa(b.Affectations);
        std::vector<std::uint32_t> numeros;
        for (std::size_t i = 0; i < b.Utilisateurs.Nombre(); ++i)
            numeros.push_back(b.Utilisateurs.Enregistrement(i).Numero);
        std::sort(numeros.begin(), numeros.end());
        for (std::uint32_t n : numeros) {
            const long i = b.Utilisateurs.Chercher(n);
            const TypeUtilisateur& u = b.Utilisateurs.Enregistrement(static_cast<std::size_t>(i));
            // For an administrators' group the user must also hold the right to administer; for
            // another group that right is not looked at.
            if (EstUtilisateurInterne(u) || (administration && !u.AutoriseAdministrer))
                continue;
            // Stricter than the administrators list: an assignment to whatever group on this
            // planning, this one included, rules the user out.
            if (b.TrouverAffectation(planning, n))
                continue;
            table.propre->Ajouter({n, RangCodeUtilisateur(n), false});
        }
    }
    // An empty list is not opened: the user gets a message and the caller false, as when he
    // cancels.
    if (table.propre->Nombre() == 0) {
        Message(administration ? "EcranSelectionAucunAdministrateurDisponible" : "EcranSelectionAucunUtilisateurDisponible",
                "EcranSelectionAffectationImpossible");
        ecran->setResult(mrCancel);
        return false;
    }

    TOLSkinListe& l = *ecran->ListeSelection;
    l.Liste->SupprimerColonnes();
    TEcranSelec* e = ecran.get();
    const auto cellule = [e](TRynStringList* l, int colonne, int ligne, const QRect& r, TListRynDrawState,
                             QPainter& p) {
        const TEnregistrementSelection* s = e->EnregistrementLigne(ligne);
        const TypeUtilisateur* u = s ? UtilisateurDe(*s) : nullptr;
        if (!u)
            return;
        const bool code = l->NomColonneAffichee(colonne + 1) == "1";
        // The name is the one the users list shows and edits.
        DessinerTexteCellule(p, r, 2, DT_CENTER, VersQString(code ? u->Code : u->Affichage), 2);
    };
    // A double click validates, as Valider does.
    const auto edition = [e](TRynStringList*, int, int, TypeToucheDeValidation&, bool& continuer) {
        continuer = false;
        // Ends with the same result as Valider. What gets assigned is the list's selection, not
        // the line this callback receives.
        e->done(mrOk);
    };
    l.AjouterColonne("1", 80, nullptr, nullptr, cellule, edition, "");
    l.AjouterColonne("2", 100, nullptr, nullptr, cellule, edition, "");
    // There is no title row, so grid row 0 is the first record.
    l.Liste->SetFixedRows(0);
    // Several users may be selected and assigned at once, each with the same group and planning.
    l.Liste->SetRynOptions(AvecMultiSelec | AvecModification);
    l.Liste->SetOptions(goFixedHorzLine | goHorzLine);
    AjusterLargeur(*ecran);

    const QRect ancre = AncreControle(liste, ecran->width(), true);
    const int resultat = ExecuterEcranSelec(
        ecran.get(), ancre, [groupe, planning](TEcranSelec* s) { return ValiderSelectionUtilisateurs(s, groupe, planning); });
    // True means that the user validated, even with no line selected; it does not tell how many
    // users were assigned.
    return resultat == mrOk;
}
