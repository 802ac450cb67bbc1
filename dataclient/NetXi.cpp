/*
 * Holds a network table's records in a local Xi table and moves them between the two layouts
 * through the conversion procedures in procs_. In a file image, fixed-size records follow one
 * blank record of 0xFF bytes, and a record's byte offset is its identifier; locally, field 0 keeps
 * that identifier and field 1 the number. Reading, writing, verification and pushed modifications
 * share Tampon() for the network form and the Xi work area for the local form, so selecting
 * another record replaces the local form. Local changes go through Creer, Modifier and Detruire,
 * which also maintain the list of records to verify.
 */
#include "dataclient/NetXi.h"

#include "dataclient/NetBase.h"
#include "localisation/Traduction.h"
#include "messaging/TraceSimple.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <utility>

QZ_DEFINIR_CLASSE_ABSTRAITE(TNetXi, TCustomNetTable)

namespace {

// Saves the current record of a table and restores it on every exit.
class GardePosition {
public:
    // Positions are stacked rather than held in one slot, so a method that takes a guard can call
    // another that takes its own. The guard keeps a reference: the table must outlive it.
    explicit GardePosition(TNetXi& t) : t_(t) { t_.EmpilerPosition(); }
    ~GardePosition() { t_.DepilerPosition(); }

private:
    TNetXi& t_;
};

} // namespace

// The identifier is copied into the first 4 bytes of the work area, where XiChercher takes its key
// for the given index. The work area is therefore overwritten even when nothing is found.
bool SelectionnerIdentifiantParIndex(TypeHandleXi handle, int32_t index, int32_t identifiant)
{
    if (!handle)
        return false;
    auto* travail = static_cast<uint8_t*>(XiTravail(handle));
    std::memcpy(travail, &identifiant, 4);
    XiChercher(handle, index);
    return XiStatut() == 1;
}

// ---------------------------------------------------------------------------

TNetXi::TNetXi(TNetBase* base, TypeHandleXi* handle, int32_t tailleArticle, std::string nom, const std::string& cle,
               bool numerotation)
    : TCustomNetTable(base, tailleArticle, std::move(nom), cle, numerotation && (base->MasqueOptions() & 1) != 0),
      handle_(handle)
{
    // In a constructor this call stops at TNetXi::Initialiser; an override in a derived class does
    // not run here. Automatic numbering, passed to the base class above, needs both the caller's
    // flag and bit 0 of the base's option mask, so base must not be null.
    Initialiser();
}

TNetXi::~TNetXi()
{
    // The Xi table goes with its network table (the handle variable outlives
    // both and is left at nullptr).
    if (handle_) {
        XiLiberer(*handle_);
        *handle_ = nullptr;
    }
    // The saved copy belongs to this object alone, apart from the caller's handle variable, and is
    // released even when there was no handle variable.
    XiLiberer(sauvee_);
}

// The procedures are taken only when the object is exactly a TNetXi. On a derived class the call
// changes nothing, and procs_ stays as that class has it.
void TNetXi::DefinirConversions(TypeProceduresNetXi procedures)
{
    if (typeid(*this) == typeid(TNetXi))
        procs_ = std::move(procedures);
}

// Reads the i-th 32-bit field, counted from 0: i = 1 reads bytes 4 to 7. The memcpy makes the read
// valid whatever the alignment of the record.
int32_t TNetXi::champ(const void* article, int i)
{
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(article) + 4 * i, 4);
    return v;
}

void TNetXi::definirChamp(void* article, int i, int32_t v)
{
    std::memcpy(static_cast<uint8_t*>(article) + 4 * i, &v, 4);
}

// Keeps numeroMax_ at the highest number met in field 1, so that Creer can hand out the next one.
// It only rises: after 5, 9 and 7 it stands at 9.
void TNetXi::leverNumeroMax(const void* article)
{
    const auto n = static_cast<uint32_t>(champ(article, 1));
    if (n > numeroMax_)
        numeroMax_ = n;
}

// Turns an identifier, which is a byte offset, into a record rank. With 100-byte records, 300
// gives rank 3 and rest 0, rank 0 being the blank header record; a rest other than 0 means the
// offset does not fall on a record boundary.
int32_t TNetXi::RangDeIdentifiant(int32_t id, int32_t& reste) const
{
    reste = id % TailleArticle();
    return id / TailleArticle();
}

// Keeps the list sorted and free of duplicates: marking 5 in {3, 7} gives {3, 5, 7}, and marking
// it again changes nothing. Without partial sending there is no list and the call is ignored.
void TNetXi::MarquerAEnvoyer(uint32_t numero)
{
    if (!aEnvoyer_)
        return;
    auto it = std::lower_bound(aEnvoyer_->begin(), aEnvoyer_->end(), numero);
    if (it == aEnvoyer_->end() || *it != numero)
        aEnvoyer_->insert(it, numero);
}

void TNetXi::ActiverEnvoiPartiel()
{
    TCustomNetTable::ActiverEnvoiPartiel();
    // Starts from an empty list each time, so records marked during an earlier partial sending are
    // forgotten. From here EcrireDonnee writes only the records marked afterwards.
    aEnvoyer_ = std::make_unique<std::vector<uint32_t>>();
}

void TNetXi::DesactiverEnvoiPartiel()
{
    aEnvoyer_.reset();
    TCustomNetTable::DesactiverEnvoiPartiel();
}

void TNetXi::Initialiser()
{
    TCustomNetTable::Initialiser();
    // A null list, unlike an empty one, makes the next Verifier walk the whole table. The rules
    // are dropped too and have to be added again after an initialisation.
    aVerifier_.reset();
    verificateurs_.reset();
}

// Takes ownership of the rule. Rules run in the order they were added, which matters because one
// of them can stop those that follow.
void TNetXi::AjouterVerificateur(TVerificationArticle* verificateur)
{
    if (!verificateur)
        return;
    if (!verificateurs_)
        verificateurs_ = std::make_unique<std::vector<std::unique_ptr<TVerificationArticle>>>();
    verificateurs_->emplace_back(verificateur);
}

TErreurPossedee TNetXi::VerifierArticle(TOptionsVerificationArticle& options)
{
    if (!verificateurs_) {
        // With no rule there is nothing to check on other records either: this ends the loop of
        // Verifier after its first record.
        options.ArticleSuivant = false;
        return nullptr;
    }
    TErreur* res = nullptr;
    for (auto& v : *verificateurs_) {
        // One rule's tree as it stands; the trees of later rules join the first.
        if (TErreurPossedee e = v->Verifier(&options); e.Echec()) {
            // The first failing rule gives the root of the tree and later failures are added under
            // it. Liberer hands the raw error over, so ownership passes to res and then to the
            // returned value.
            if (res)
                res->AjouterResultat(e.Liberer());
            else
                res = e.Liberer();
        }
        // A rule ends the check of this record by setting Arret or clearing ArticleSuivant;
        // Verifier then looks at ArticleSuivant to decide whether to go on with the next record.
        if (options.Arret || !options.ArticleSuivant)
            break;
    }
    return TErreurPossedee(res);
}

// Checks the records listed in aVerifier_, or the whole table when that list does not exist yet.
// Nothing is done unless verification is active and the requested options share at least one with
// those enabled for this kind of pass.
TErreurPossedee TNetXi::Verifier(TOptionsVerification* options)
{
    if (!options || !Verifiable().GetVerificationActive() ||
        (Verifiable().GetOptions(options->Genre) * options->Options).Vide())
        return nullptr;
    TypeHandleXi h = Handle();
    if (!aVerifier_) {
        aVerifier_ = std::make_unique<std::vector<int32_t>>();
        for (bool ok = XiPremier(h, 0); ok; ok = XiSuivant(h, 0))
            aVerifier_->push_back(champ(XiTravail(h), 0));
    }
    TErreur* res = nullptr;
    {
        GardePosition garde(*this);
        TOptionsVerificationArticle article(options->Genre, options->Options, false);
        const std::string contexte = Format("Erreur Verification Articles : %s", {Nom()});
        // The loop runs over a copy, because a rule that changes records reaches
        // SignalerModification, which adds to or erases from aVerifier_ and would invalidate the
        // iteration.
        for (int32_t id : std::vector<int32_t>(*aVerifier_)) {
            // An identifier whose record has since disappeared is passed over without an error.
            if (!SelectionnerParId(id))
                continue;
            article.Passes = 0;
            article.Repeter = true;
            VerifierArticle(article).Rattacher(res, contexte);
            if (!article.ArticleSuivant)
                break;
        }
    }
    // After a global pass the list is removed, so the next pass covers the whole table again.
    // After a partial pass it is emptied but kept: SignalerModification then fills it, and the
    // next pass covers only the records changed in between.
    if (options->Genre == OV_Globale)
        aVerifier_.reset();
    else if (options->Genre == OV_Partielle)
        aVerifier_->clear();
    return TErreurPossedee(res);
}

// ---------------------------------------------------------------------------
// Reading

TErreurPossedee TNetXi::LireEntete(IFormatter& f)
{
    // Skips the blank record that EcrireEntete puts at the start, without checking it;
    // VerifierEntete is the one that compares its bytes.
    f.SetPosition(f.GetPosition() + TailleArticle());
    return nullptr;
}

// Reads one record at the current position. arret tells LireDonnee whether it can go on: it stays
// true when the position no longer fits an identifier, the record is cut short or the table is
// absent, and is false for a conversion or insertion error, which concerns this record alone.
TErreurPossedee TNetXi::lireArticle(IFormatter& f, const std::vector<uint8_t>& vide, bool& arret)
{
    arret = true;
    // The position is taken before the read, since it becomes the identifier. The limit check
    // keeps both the start and the end of the record within a signed 32-bit value.
    const int64_t position = f.GetPosition();
    if (position > INT32_MAX - TailleArticle())
        return TErreurPossedee(new TErreur(Format("LireArticle %s : identifiant hors limites", {Nom()})));
    const auto identifiant = static_cast<int32_t>(position);
    if (f.LireBrut(Tampon(), TailleArticle()) != TailleArticle())
        return TErreurPossedee(new TErreur(Format("LireArticle %s : article incomplet", {Nom()})));
    arret = false;
    // A record filled with 0xFF is a hole left in the image. Its offset goes to the free
    // identifiers and no local record is created.
    if (std::memcmp(Tampon(), vide.data(), vide.size()) == 0) {
        IdentifiantsLibres().Inserer(static_cast<uint32_t>(identifiant));
        return nullptr;
    }
    TypeHandleXi h = Handle();
    if (!h)
    {
        arret = true;
        return TErreurPossedee(new TErreur(Format("LireArticle %s : table absente", {Nom()})));
    }
    void* travail = XiTravail(h);
    TErreur* res = nullptr;
    TErreurPossedee e = DeserialiserArticle(Tampon(), travail, identifiant, 0);
    const bool converti = e.Reussite();
    e.Rattacher(res, Format("LireArticle %s : Erreur de convertion", {Nom()}));
    if (converti && !ArretLectureReseau()) {
        leverNumeroMax(travail);
        // Set after the conversion, so that the identifier in field 0 is the file offset whatever
        // the procedure wrote there, and before the insertion, so that the table receives it.
        definirChamp(travail, 0, identifiant);
        if (!XiInserer(h))
            res = new TErreur(Format("LireArticle %s : Erreur de cr\xE9" "ation", {Nom()}));
        TraiterArticleLu(Tampon(), travail);
    }
    return TErreurPossedee(res);
}

TErreurPossedee TNetXi::LireDonnee(IFormatter& f)
{
    const std::vector<uint8_t> vide(static_cast<size_t>(TailleArticle()), 0xFF);
    TErreur* res = nullptr;
    const std::string contexte = Format("LireDonnee %s : Erreur chargement", {Nom()});
    // The table takes the room of the image's records at once.
    if (TypeHandleXi h = Handle(); h && TailleArticle() > 0 && f.GetTaille() > f.GetPosition())
        XiAnnoncer(h, static_cast<uint32_t>(std::min<int64_t>((f.GetTaille() - f.GetPosition()) / TailleArticle(),
                                                               std::numeric_limits<uint32_t>::max())));
    // Errors limited to one record are gathered and reading continues, so a single answer from the
    // user covers them together. An error with arret set ends the loop, since the next position
    // could not be trusted to hold a record.
    while (!ArretLectureReseau() && f.GetPosition() < f.GetTaille()) {
        bool arret = false;
        TErreurPossedee e = lireArticle(f, vide, arret);
        if (e.Reussite())
            continue;
        e.Rattacher(res, contexte);
        if (arret)
            break;
    }
    if (res) {
        // Answering yes keeps the records already inserted, and the errors are still returned to
        // the caller. Any other answer leaves by exception instead of a returned error.
        const std::string question = TexteCle("netxiP") + " " +
                                     (Fichier() ? Fichier()->NomFichier() : Nom()) + " " +
                                     TexteCle("netxid") + "\r\n" +
                                     TexteCle("netxiV");
        // Nobody to ask (the service): the read is abandoned.
        if (PoserQuestion(question, "", MDBYes | MDBNo, mrNo) != mrYes)
            throw EAbort("Abandon lecture");
    }
    return TErreurPossedee(res);
}

TErreurPossedee TNetXi::TraiterApresLire()
{
    TErreurPossedee e = TCustomNetTable::TraiterApresLire();
    if (e.Echec())
        return e;
    // The after-load step runs here only when this table is the file's sole data object and the
    // base is not being loaded from the server. With several objects in the file, other tables may
    // not be read yet when this one ends.
    if (Fichier() && Fichier()->Donnees().size() == 1 && !Base()->ContientEtat(EtatChargementServeur))
        return FaireApresChargementFichier();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing

TErreurPossedee TNetXi::EcrireEntete(IFormatter& f)
{
    // The blank record occupies offset 0, so the first real record gets an identifier equal to the
    // record size and 0 never designates a record.
    const std::vector<uint8_t> vide(static_cast<size_t>(TailleArticle()), 0xFF);
    f.SetPosition(0);
    f.EcrireBrut(vide.data(), TailleArticle());
    return nullptr;
}

// Writes the records one after the other and gives each its new offset as identifier. Starting at
// 100 with 100-byte records, they become 100, 200, 300.
TErreurPossedee TNetXi::EcrireDonnee(IFormatter& f)
{
    TypeHandleXi h = Handle();
    if (!h)
        return nullptr;
    // The numbers are collected before anything is written, so neither the updates made in the
    // loop nor a conversion that moves the current record can change which records are visited.
    std::vector<uint32_t> numeros;
    if (EnvoiPartiel() && aEnvoyer_)
        numeros = *aEnvoyer_;
    else
        for (bool ok = XiPremier(h, 0); ok; ok = XiSuivant(h, 0))
            numeros.push_back(XiNumeroCourant(h));
    GardePosition garde(*this);
    TErreur* res = nullptr;
    for (uint32_t n : numeros) {
        // A record marked for partial sending may have been deleted since; its number is then
        // skipped.
        if (!XiAllerA(h, n))
            continue;
        // Clearing the buffer gives the bytes that the conversion leaves alone a fixed value.
        // VerifierDonnees clears its own buffer the same way, otherwise equal records could
        // compare as different.
        std::memset(Tampon(), 0, static_cast<size_t>(TailleArticle()));
        const int64_t position = f.GetPosition();
        void* travail = XiTravail(h);
        TErreurPossedee e = SerialiserArticle(travail, Tampon(), 1);
        if (e.Echec()) {
            // A cancellation drops this record only: it is reported, nothing is written and the
            // position does not move, so the next record takes that offset. Any other error ends
            // the writing.
            if (e.Erreur()->EstAnnulation()) {
                e.Rattacher(res, "Au moins un article a \xE9t\xE9 ignor\xE9.");
                continue;
            }
            if (res)
                res->AjouterResultat(e.Liberer());
            else
                res = e.Liberer();
            break;
        }
        // The identifier is changed only once the conversion has succeeded, and is stored in the
        // local table so that memory and image agree.
        definirChamp(travail, 0, static_cast<int32_t>(position));
        XiModifier(h);
        f.EcrireBrut(Tampon(), TailleArticle());
    }
    return TErreurPossedee(res);
}

// ---------------------------------------------------------------------------
// Verification against a file

TErreurPossedee TNetXi::VerifierEntete(IFormatter& f)
{
    // The size is tested as well as the read count, so an image shorter than one record gets its
    // own message rather than being taken for a damaged blank record.
    std::vector<uint8_t> lu(static_cast<size_t>(TailleArticle()));
    f.SetPosition(0);
    if (f.GetTaille() < TailleArticle() || f.LireBrut(lu.data(), TailleArticle()) != TailleArticle())
        return TErreurPossedee(
            new TErreur(Format("%s.VerifierEntete : Fin de fichier atteinte pr\xE9matur\xE9ment", {ClassName()})));
    if (std::any_of(lu.begin(), lu.end(), [](uint8_t o) { return o != 0xFF; }))
        return TErreurPossedee(new TErreur(
            Format("%s.VerifierEntete : Erreur sur v\xE9rification de l'article vide", {ClassName()})));
    return nullptr;
}

// Compares the image with memory in both directions: each non-blank record must exist locally with
// the same bytes, a blank one must have no local record, and no local record may be left over at
// the end.
TErreurPossedee TNetXi::VerifierDonnees(IFormatter& f)
{
    TypeHandleXi h = Handle();
    const uint32_t nombre = XiNombre(h);
    // One flag per local record, indexed by its position from 1; entry 0 is unused, hence the
    // extra element.
    std::vector<bool> restants(nombre + 1, false);
    uint32_t nombreRestants = nombre;
    for (uint32_t p = 1; p <= nombre; ++p)
        restants[p] = true;
    const std::vector<uint8_t> vide(static_cast<size_t>(TailleArticle()), 0xFF);
    std::vector<uint8_t> second(static_cast<size_t>(TailleArticle()));
    GardePosition garde(*this);
    std::string echec;
    int32_t identifiant = 0;
    while (!ArretLectureReseau() && f.GetTaille() - f.GetPosition() >= TailleArticle()) {
        identifiant = static_cast<int32_t>(f.GetPosition());
        f.LireBrut(Tampon(), TailleArticle());
        if (std::memcmp(Tampon(), vide.data(), vide.size()) != 0) {
            if (!SelectionnerParId(identifiant)) {
                echec = "L'article n'existe plus en m\xE9moire";
                break;
            }
            std::fill(second.begin(), second.end(), 0);
            // The local record is converted with the same genre, 1, as in EcrireDonnee, so the
            // comparison is made between two network forms byte by byte.
            if (SerialiserArticle(XiTravail(h), second.data(), 1).Echec()) {
                echec = "SerialiserArticle en d\xE9" "faut";
                break;
            }
            if (std::memcmp(second.data(), Tampon(), second.size()) != 0) {
                echec = "Articles diff\xE9rents";
                break;
            }
            const uint32_t p = XiPositionDeNumero(h, XiNumeroCourant(h), 0);
            // The flag makes a record count once only. With 3 local records of which 2 are found
            // in the image, nombreRestants ends at 1 and the verification fails.
            if (p >= 1 && p <= nombre && restants[p]) {
                restants[p] = false;
                --nombreRestants;
            }
        } else if (SelectionnerParId(identifiant)) {
            echec = "L'article n'existe plus dans le fichier";
            break;
        }
    }
    if (!echec.empty())
        return TErreurPossedee(new TErreur(echec + " " + Format("Donnee = %s; Position = %d", {Nom(), identifiant})));
    if (nombreRestants != 0)
        return TErreurPossedee(new TErreur("PB nombre articles"));
    return nullptr;
}

// ---------------------------------------------------------------------------
// Notifications and procedures

int32_t TNetXi::TraiterAvantModification(const uint8_t* tampon, void* article, uint8_t genre)
{
    TCustomNetTable::TraiterAvantModification(tampon, article, genre);
    if (procs_.AvantModification)
        procs_.AvantModification(tampon, article, genre);
    return 0;
}

int32_t TNetXi::TraiterApresModification(const uint8_t* tampon, void* article, uint8_t genre)
{
    TCustomNetTable::TraiterApresModification(tampon, article, genre);
    if (procs_.ApresModification)
        procs_.ApresModification(tampon, article, genre);
    return 0;
}

int32_t TNetXi::TraiterModificationSignalee(uint8_t genre)
{
    if (procs_.ModificationSignalee)
        procs_.ModificationSignalee(genre, NumeroTable());
    return 0;
}

int32_t TNetXi::TraiterModificationSignaleeSuite(uint8_t genre)
{
    if (procs_.ModificationSignaleeSuite)
        procs_.ModificationSignaleeSuite(genre, NumeroTable());
    return 0;
}

TErreurPossedee TNetXi::FaireApresChargementFichier()
{
    if (TErreurPossedee e = TCustomNetTable::FaireApresChargementFichier(); e.Echec())
        return e;
    // The procedure returns true to report a failure, the opposite of the conversion procedures,
    // where false is the failure.
    if (procs_.ApresChargementFichier && procs_.ApresChargementFichier())
        return TErreurPossedee(new TErreur(Format("TNetXi.FaireApresChargementFichier : %s : erreur",
                                                  {Fichier() ? Fichier()->NomFichier() : Nom()})));
    return nullptr;
}

TErreurPossedee TNetXi::TraiterDemande2(int32_t, TypeDemandeFusion& demande)
{
    TypeHandleXi h = Handle();
    // Without a target in the request, the table merges its records into itself.
    TCustomNetTable* cible = demande.Cible ? demande.Cible : this;
    if (h) {
        GardePosition garde(*this);
        // The numbers are fixed before the first merge, so records that a merge adds to this table
        // are not visited, and those it deletes are skipped when XiAllerA fails.
        std::vector<uint32_t> numeros;
        for (bool ok = XiPremier(h, 0); ok; ok = XiSuivant(h, 0))
            numeros.push_back(XiNumeroCourant(h));
        for (uint32_t n : numeros)
            if (XiAllerA(h, n))
                AjouterErreurFusion(demande, cible->FusionnerArticle(*this, demande));
    }
    // The result is moved out of the request, which no longer holds it after the call.
    return std::move(demande.Resultat);
}

int32_t TNetXi::TraiterArticleLu(const uint8_t* tampon, void* article)
{
    TCustomNetTable::TraiterArticleLu(tampon, article);
    if (procs_.ApresLectureArticle)
        procs_.ApresLectureArticle(tampon, article);
    return 0;
}

void TNetXi::SauverInfos(TInfoCustomNetTable& info)
{
    // An information object of another class is left untouched.
    if (auto* i = dynamic_cast<TInfoNetXi*>(&info)) {
        i->Numerotation = Numerotation();
        i->NumeroMax = numeroMax_;
    }
}

void TNetXi::RestaurerInfos(TInfoCustomNetTable& info)
{
    if (auto* i = dynamic_cast<TInfoNetXi*>(&info))
        numeroMax_ = i->NumeroMax;
}

std::unique_ptr<TInfoCustomNetTable> TNetXi::CreerInfos()
{
    auto info = std::make_unique<TInfoNetXi>();
    return info;
}

int32_t TNetXi::NombreArticles()
{
    return static_cast<int32_t>(XiNombre(Handle()));
}

// ---------------------------------------------------------------------------
// Pushed modifications

TErreurPossedee TNetXi::TraiterModification(const TypeEnregistrementModif& m)
{
    // The kind comes with the pushed record, so it is checked before use: the switch below treats
    // whatever is neither a creation nor a modification as a deletion.
    if (m.Genre > GM_Suppression)
        return TErreurPossedee(
            new TErreur(Format("%s : genre de modification inconnu (%d)", {Nom(), static_cast<int>(m.Genre)})));
    if (TErreurPossedee e = TCustomNetTable::TraiterModification(m); e.Echec())
        return e;
    TypeHandleXi h = Handle();
    if (!h)
        return {};
    const int32_t cle = m.Identifiant;
    // The user's current record must not move because of a pushed change; the guard restores it on
    // each way out below.
    GardePosition garde(*this);
    // A modification or deletion needs the record selected first, as the work area must hold it
    // for the hook and for XiModifier or XiSupprimer. A creation has nothing to select.
    if (m.Genre != GM_Creation && !SelectionnerParId(cle)) {
        // Deleting a record this copy does not hold leaves it as the server
        // has it: traced only. Changing one shows this copy out of step with
        // the server: refused, so that the base is read again.
        if (m.Genre == GM_Suppression) {
            TraceReseau().Tracer(Format("%s : suppression d'un identifiant absent (%d), sans effet", {Nom(), cle}), 1);
            return {};
        }
        return TErreurPossedee(new TErreur(Format("%s : modification d'un identifiant absent (%d)", {Nom(), cle})));
    }
    void* travail = XiTravail(h);
    TraiterAvantModification(Tampon(), travail, m.Genre);
    TErreur* res = nullptr;
    const std::string contexte = TexteCle("netmodifP") + " " + TexteCle("netmodifd");
    switch (m.Genre) {
    case GM_Creation:
        // The server has given this identifier out, so it must leave the free ones before it could
        // be offered again.
        IdentifiantsLibres().Retirer(static_cast<uint32_t>(cle));
        if (TErreurPossedee e = DeserialiserArticle(Tampon(), travail, cle, 0); e.Echec())
            e.Rattacher(res, contexte);
        else {
            definirChamp(travail, 0, cle);
            if (XiInserer(h))
                leverNumeroMax(travail);
            else
                res = new TErreur(Format("%s : cr\xE9" "ation refus\xE9" "e (%d)", {Nom(), XiStatut()}));
        }
        break;
    case GM_Modification:
        // Genre 1 tells the conversion that the work area already holds the existing record;
        // creations and file reads pass 0.
        if (TErreurPossedee e = DeserialiserArticle(Tampon(), travail, cle, 1); e.Echec())
            e.Rattacher(res, contexte);
        else {
            leverNumeroMax(travail);
            definirChamp(travail, 0, cle);
            if (!XiModifier(h))
                res = new TErreur(Format("%s : modification refus\xE9" "e (%d)", {Nom(), XiStatut()}));
        }
        break;
    default:
        // The reverse of a creation: the offset becomes available again for a later record.
        IdentifiantsLibres().Inserer(static_cast<uint32_t>(cle));
        XiSupprimer(h);
        break;
    }
    TraiterApresModification(Tampon(), travail, m.Genre);
    return TErreurPossedee(res);
}

// Updates the verification list, then runs the change procedures. The list comes first and is kept
// up even while notifications are suspended, so those changes are still verified later.
void TNetXi::SignalerModification(uint8_t genre)
{
    if (TypeHandleXi h = Handle(); h && aVerifier_) {
        const int32_t id = champ(XiTravail(h), 0);
        // A record without a positive identifier cannot be found again by SelectionnerParId, so it
        // is not listed.
        if (id > 0) {
            auto it = std::find(aVerifier_->begin(), aVerifier_->end(), id);
            if (genre == GM_Suppression) {
                if (it != aVerifier_->end())
                    aVerifier_->erase(it);
            } else if (it == aVerifier_->end()) {
                aVerifier_->push_back(id);
            }
        }
    }
    if (Base()->Controle().NotificationsSuspendues())
        return;
    TraiterModificationSignalee(genre);
    TraiterModificationSignaleeSuite(genre);
}

// ---------------------------------------------------------------------------

namespace {

// Details of a failed conversion, left by DefinirErreursConversion and picked up by
// DeserialiserArticle. The procedures return only a bool, so the texts travel through this one
// shared value.
struct TErreursConversion {
    std::string Contexte;
    std::vector<std::string> Textes;
};

TErreursConversion& erreursConversion()
{
    static TErreursConversion e;
    return e;
}

} // namespace

void DefinirErreursConversion(std::string contexte, std::vector<std::string> textes)
{
    erreursConversion() = {std::move(contexte), std::move(textes)};
}

TErreurPossedee TNetXi::DeserialiserArticle(const uint8_t* reseau, void* local, int32_t identifiant, int32_t genre)
{
    if (!procs_.NetXiToXi)
        return TErreurPossedee(new TErreur("TNetXi.DeserialiserArticle : ProcConvertionNetXiToXi non assign\xE9"));
    // Cleared before the call so that texts left by an earlier conversion are not attached to this
    // record.
    erreursConversion() = {};
    if (!procs_.NetXiToXi(reseau, local, identifiant, genre)) {
        // Moved out and then reset, because a moved-from value has no guaranteed content. With no
        // text a general message is used; otherwise each text becomes an error under the given
        // context.
        TErreursConversion detail = std::move(erreursConversion());
        erreursConversion() = {};
        if (detail.Textes.empty())
            return TErreurPossedee(
                new TErreur(Format("TNetXi.DeserialiserArticle : %s : erreur de conversion", {Nom()})));
        TErreur* e = nullptr;
        for (const std::string& texte : detail.Textes)
            TErreur::Rattacher(new TErreur(texte), e, detail.Contexte);
        return TErreurPossedee(e);
    }
    return nullptr;
}

// Fills the caller's buffer without clearing it: callers that compare or write the bytes must set
// it to zero first. The identifier passed to the procedure is 0.
TErreurPossedee TNetXi::SerialiserArticle(const void* local, uint8_t* reseau, int32_t genre)
{
    if (!procs_.XiToNetXi)
        return TErreurPossedee(new TErreur(Format(
            "%s %s", {Nom(), std::string("TNetXi.SerialiserArticle : ProcConvertionXiToNetXi non assign\xE9")})));
    if (!procs_.XiToNetXi(local, reseau, 0, genre))
        return TErreurPossedee(new TErreur(Format("TNetXi.SerialiserArticle : %s : erreur de conversion", {Nom()})));
    return nullptr;
}

void TNetXi::TraiterApresVidage()
{
    if (procs_.ApresVidage)
        procs_.ApresVidage(*this);
}

// Without a selection procedure the record counts as not found, so callers take their ordinary
// "absent" path.
bool TNetXi::SelectionnerParId(int32_t identifiant)
{
    return procs_.SelectionParId ? procs_.SelectionParId(identifiant) : false;
}

bool TNetXi::SelectionnerParNumero(int32_t numero)
{
    return procs_.SelectionParNumero ? procs_.SelectionParNumero(numero) : false;
}

void TNetXi::EmpilerPosition()
{
    XiEmpiler(Handle());
}

void TNetXi::DepilerPosition()
{
    XiDepiler(Handle());
}

TErreurPossedee TNetXi::SauverTable()
{
    if (TErreurPossedee e = TCustomNetTable::SauverTable(); e.Echec())
        return e;
    // An earlier saved copy is replaced: there is one level of saving, not a stack.
    XiLiberer(sauvee_);
    sauvee_ = nullptr;
    XiDupliquer(Handle(), sauvee_);
    return nullptr;
}

// Puts the saved table back in place of the current one. With garder it is duplicated and can be
// restored again; otherwise the copy itself is handed over and sauvee_ becomes null, so that the
// table has a single owner.
TErreurPossedee TNetXi::RestaurerTable(bool garder)
{
    if (TErreurPossedee e = TCustomNetTable::RestaurerTable(garder); e.Echec())
        return e;
    if (!handle_)
        return nullptr;
    XiLiberer(*handle_);
    *handle_ = nullptr;
    if (garder)
        XiDupliquer(sauvee_, *handle_);
    else
        *handle_ = std::exchange(sauvee_, nullptr);
    return nullptr;
}

TErreurPossedee TNetXi::LibererTableSauvee()
{
    TErreurPossedee e = TCustomNetTable::LibererTableSauvee();
    XiLiberer(sauvee_);
    sauvee_ = nullptr;
    return e;
}

void TNetXi::ReinitialiserDonnees()
{
    LibererDonnees();
    TraiterApresVidage();
}

void TNetXi::LibererDonnees()
{
    // Called before the release, while the procedure can still read the records.
    if (procs_.AvantLiberation)
        procs_.AvantLiberation(*this);
    if (handle_) {
        XiLiberer(*handle_);
        *handle_ = nullptr;
    }
    // Numbering starts again with the records: the next number given by Creer is 1 unless reading
    // raises the maximum first.
    numeroMax_ = 0;
}

// ---------------------------------------------------------------------------
// Local changes

TErreurPossedee TNetXi::Creer()
{
    TypeHandleXi h = Handle();
    if (!h)
        return TErreurPossedee(new TErreur("TNetXi.Creer impossible"));
    void* travail = XiTravail(h);
    if (Numerotation())
        definirChamp(travail, 1, static_cast<int32_t>(numeroMax_ + 1));
    if (!XiInserer(h))
        return TErreurPossedee(new TErreur("TNetXi.Creer impossible"));
    // Raised only after a successful insertion, so a refused record does not use up a number.
    ++numeroMax_;
    SignalerModification(GM_Creation);
    Base()->Session().SignalerModification();
    return nullptr;
}

TErreurPossedee TNetXi::Modifier()
{
    TypeHandleXi h = Handle();
    if (!h || !XiModifier(h))
        return TErreurPossedee(new TErreur("TNetXi.Modifier impossible"));
    SignalerModification(GM_Modification);
    Base()->Session().SignalerModification();
    return nullptr;
}

TErreurPossedee TNetXi::Detruire()
{
    TypeHandleXi h = Handle();
    if (!h || XiNumeroCourant(h) == 0)
        return TErreurPossedee(new TErreur("TNetXi.Detruire impossible"));
    // Signalled before the deletion, while the work area still holds the record:
    // SignalerModification reads the identifier there to take it off the verification list.
    SignalerModification(GM_Suppression);
    if (!XiSupprimer(h))
        return TErreurPossedee(new TErreur("TNetXi.Detruire impossible"));
    Base()->Session().SignalerModification();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Key conversions

bool TNetXi::NumeroVersIdentifiant(int32_t numero, int32_t& identifiant)
{
    GardePosition garde(*this);
    if (!SelectionnerParNumero(numero))
        return false;
    identifiant = champ(XiTravail(Handle()), 0);
    return true;
}

bool TNetXi::IdentifiantVersNumero(int32_t identifiant, int32_t& numero)
{
    GardePosition garde(*this);
    if (!SelectionnerParId(identifiant))
        return false;
    numero = champ(XiTravail(Handle()), 1);
    return true;
}

bool TNetXi::NumeroEnregVersIdentifiant(uint32_t numeroEnreg, int32_t& identifiant)
{
    GardePosition garde(*this);
    if (!Handle() || !XiAllerA(Handle(), numeroEnreg))
        return false;
    // The identifier is copied out before the guard goes, since restoring the position changes the
    // work area.
    identifiant = champ(XiTravail(Handle()), 0);
    return true;
}

bool TNetXi::IdentifiantVersNumeroEnreg(int32_t identifiant, uint32_t& numeroEnreg)
{
    GardePosition garde(*this);
    if (!SelectionnerParId(identifiant))
        return false;
    numeroEnreg = XiNumeroCourant(Handle());
    return true;
}

bool TNetXi::NumeroEnregVersNumero(uint32_t numeroEnreg, int32_t& numero)
{
    GardePosition garde(*this);
    if (!Handle() || !XiAllerA(Handle(), numeroEnreg))
        return false;
    numero = champ(XiTravail(Handle()), 1);
    return true;
}

bool TNetXi::NumeroVersNumeroEnreg(int32_t numero, uint32_t& numeroEnreg)
{
    GardePosition garde(*this);
    if (!SelectionnerParNumero(numero))
        return false;
    numeroEnreg = XiNumeroCourant(Handle());
    return true;
}

// Sets are indexed from 1 to Nombre. Keys without a record are left out, so the output can be
// smaller than the input; it is not emptied first, so results join what it already holds. The
// three functions below work the same way.
void TNetXi::IdentifiantsVersNumerosEnreg(const TypeEnsembleTrie& identifiants, TypeEnsembleTrie& sortie)
{
    for (int32_t i = 1; i <= identifiants.Nombre; ++i) {
        uint32_t n = 0;
        if (IdentifiantVersNumeroEnreg(static_cast<int32_t>(identifiants[i]), n))
            EnsembleAjouter(n, sortie);
    }
}

void TNetXi::NumerosEnregVersIdentifiants(const TypeEnsembleTrie& numerosEnreg, TypeEnsembleTrie& sortie)
{
    for (int32_t i = 1; i <= numerosEnreg.Nombre; ++i) {
        int32_t id = 0;
        if (NumeroEnregVersIdentifiant(numerosEnreg[i], id))
            EnsembleAjouter(static_cast<uint32_t>(id), sortie);
    }
}

void TNetXi::NumerosVersNumerosEnreg(const TypeEnsembleTrie& numeros, TypeEnsembleTrie& sortie)
{
    for (int32_t i = 1; i <= numeros.Nombre; ++i) {
        uint32_t n = 0;
        if (NumeroVersNumeroEnreg(static_cast<int32_t>(numeros[i]), n))
            EnsembleAjouter(n, sortie);
    }
}

void TNetXi::NumerosEnregVersNumeros(const TypeEnsembleTrie& numerosEnreg, TypeEnsembleTrie& sortie)
{
    for (int32_t i = 1; i <= numerosEnreg.Nombre; ++i) {
        int32_t numero = 0;
        if (NumeroEnregVersNumero(numerosEnreg[i], numero))
            EnsembleAjouter(static_cast<uint32_t>(numero), sortie);
    }
}
