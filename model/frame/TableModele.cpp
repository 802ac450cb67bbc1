/*
 * Carries out the operations of a timetable table on its Xi table: selecting, creating, changing,
 * deleting, walking, and converting records to and from their network form. An edit is packed as a
 * TChangementModele and handed to ExecuterChangement together with a lambda that does the local
 * work on the work record. DeclarerDans ties the same conversions and handle variable to the
 * network table, while LireImage and EcrireImage move a whole table at once. The current record is
 * shared state, so routines that wander save it with Empiler and end with Depiler, or read through
 * XiLire into a buffer of their own.
 */
#include "model/frame/TableModele.h"

#include "dataclient/NetBase.h"
#include "dataclient/NetXi.h"
#include "datastore/Verification.h"
#include "model/frame/ServicesModele.h"
#include "model/frame/ChangementModele.h"
#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Journal.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Shared by the whole process and not owning: replacing an entry deletes no table. A slot holds
// nullptr until it is filled.
std::array<TTableReseau*, NombreTablesModele> tablesDesSlots{};

bool EstVide(const uint8_t* p, int32_t taille)
{
    return std::all_of(p, p + taille, [](uint8_t b) { return b == 0xFF; });
}

} // namespace

const TDispositionReseau& DispositionPourVersion(const std::vector<TDispositionReseau>& dispositions,
                                                 const TypeVersion& version)
{
    for (const auto& d : dispositions)
        if (d.AvecBorne && VersionAnterieureA(version, d.Borne.Majeure, d.Borne.Mineure, d.Borne.Release, 0, 3))
            return d;
    return dispositions.back();
}

// A slot outside 0 to 41 gives nullptr, the same answer as an empty slot.
TTableReseau* TableDuSlot(int32_t slot)
{
    return slot >= 0 && slot < NombreTablesModele ? tablesDesSlots[static_cast<std::size_t>(slot)] : nullptr;
}

void DefinirTableDuSlot(int32_t slot, TTableReseau* table)
{
    if (slot >= 0 && slot < NombreTablesModele)
        tablesDesSlots[static_cast<std::size_t>(slot)] = table;
}

// ---- TTableModele ------------------------------------------------------------

TTableModele::TTableModele(TDefinitionTable definition) : def_(std::move(definition))
{
    // The pointer aims into def_'s own vector, which must hold at least one layout and must not be
    // resized afterwards. Until Declarer runs, the current layout is in force.
    disposition_ = &def_.Dispositions.back();
    const auto ix = static_cast<std::size_t>(def_.IndexIdentifiant);
    // Indexes are numbered from 1, so index n sits at n - 1 in the vector; a number outside the
    // list leaves the flag false.
    if (ix >= 1 && ix <= def_.Index.size()) {
        const auto& segments = def_.Index[ix - 1].Segments;
        // Each segment has to lie within bytes 0 to 3, because NumeroDeIdentifiant passes a key
        // buffer of just 4 bytes. A segment at offset 0 of length 4 qualifies; adding one at
        // offset 4 would make the comparison read past that buffer.
        cleIdentifiantSeule_ = !segments.empty() && std::all_of(segments.begin(), segments.end(), [](const TSegmentIndex& s) {
            return s.Decalage >= 0 && s.Longueur > 0 && s.Decalage + s.Longueur <= 4;
        });
    }
}

TTableModele::~TTableModele()
{
    LibererTable();
}

void TTableModele::Declarer(const TypeVersion& version, int32_t numeroTable)
{
    disposition_ = &DispositionPourVersion(def_.Dispositions, version);
    numeroTable_ = numeroTable;
    // The hook comes last so that it finds the layout and the table number already set.
    if (def_.AuDeclarer)
        def_.AuDeclarer();
}

void TTableModele::CreerTable()
{
    // The old table goes first, since XiCreer is about to overwrite the handle. Xi numbers both
    // indexes and segments from 1, hence the i + 1 and the s starting at 1.
    LibererTable();
    const auto n = static_cast<int32_t>(def_.Index.size());
    XiCreer(handle_, 0, def_.TailleLocale, n);
    for (int32_t i = 0; i < n; ++i) {
        const auto& index = def_.Index[static_cast<std::size_t>(i)];
        XiDefinirIndex(handle_, i + 1, static_cast<int32_t>(index.Segments.size()), index.Unique);
        int32_t s = 1;
        for (const auto& seg : index.Segments)
            XiDefinirSegmentDecalage(handle_, i + 1, s++, seg.Decalage, seg.Longueur, seg.Comparateur);
    }
}

void TTableModele::LibererTable()
{
    XiLiberer(handle_);
    handle_ = nullptr;
    // The saved positions are record numbers of the table just freed and would mean nothing in the
    // next one.
    pile_.clear();
}

int32_t TTableModele::IdentifiantCourant() const
{
    // Reads the work record, not the stored one: an identifier written there but not yet stored is
    // what comes back.
    return NumeroCourant() ? LireI32(Travail()) : 0;
}

void TTableModele::Initialiser()
{
    std::memset(Travail(), 0, static_cast<std::size_t>(def_.TailleLocale));
}

void TTableModele::Empiler()
{
    // The definition picks one of two stacks, and Depiler makes the same choice, so the pairs stay
    // matched. The unit's own stack keeps just the record number, 0 when no record is current.
    if (!def_.PileUnite) {
        XiEmpiler(handle_);
    } else if (handle_) {
        pile_.push_back(NumeroCourant());
    }
}

void TTableModele::Depiler()
{
    if (!def_.PileUnite) {
        XiDepiler(handle_);
    } else {
        DepilerUnite();
    }
}

void TTableModele::DepilerUnite()
{
    // A pop without a matching push is ignored. If the saved record has been deleted meanwhile, or
    // the saved number is 0, the table ends with no current record.
    if (!handle_ || pile_.empty())
        return;
    const uint32_t n = pile_.back();
    pile_.pop_back();
    XiAllerA(handle_, n);
}

bool TTableModele::Selectionner(int32_t identifiant)
{
    // 0 is no identifier: the records made locally in exclusive mode hold
    // it until they get one, and none of them is what it names.
    if (identifiant == 0)
        return false;
    // A selection of the table's own that wants the plain search must call SelectionnerSurIndex;
    // calling Selectionner from it would come straight back here.
    if (def_.SelectionParIdentifiant)
        return def_.SelectionParIdentifiant(*this, identifiant);
    return SelectionnerSurIndex(identifiant);
}

bool TTableModele::SelectionnerSurIndex(int32_t identifiant)
{
    if (!handle_ || identifiant == 0)
        return false;
    // The search key is written over field 0 of the work record, so a failed search must go back
    // to the earlier record to reload it. Edits not yet stored in the work record do not survive
    // this call.
    const uint32_t avant = NumeroCourant();
    PoserI32(Travail(), identifiant);
    XiChercher(handle_, def_.IndexIdentifiant);
    if (XiStatut() == 1)
        return true;
    XiAllerA(handle_, avant);
    return false;
}

uint32_t TTableModele::NumeroDeIdentifiant(int32_t identifiant)
{
    if (!handle_ || identifiant == 0)
        return 0;
    // The short way needs a key made of the identifier alone and no selection rule of the table's
    // own; otherwise the answer could differ from Selectionner's.
    if (cleIdentifiantSeule_ && !def_.SelectionParIdentifiant) {
        uint8_t cle[4];
        PoserI32(cle, identifiant);
        // A record read from the base stream has for identifier its place
        // in the table's image, behind the image's empty first record: in a
        // table read whole, its position on the identifier index. No
        // identifier (0) would come first.
        const int32_t taille = disposition_->Taille;
        // With network records of 100 bytes, identifier 300 gives 300 / 100 = 3, the third record
        // after the header. This is an estimate of the position, since free identifiers and
        // deletions shift it; a negative identifier or a zero size gives 1.
        const auto essai = taille > 0 && identifiant > 0 ? static_cast<uint32_t>(identifiant / taille) : 1u;
        return XiNumeroDeCle(handle_, def_.IndexIdentifiant, cle, essai);
    }
    Empiler();
    // The number is read before Depiler, which puts the earlier record back.
    const uint32_t numero = Selectionner(identifiant) ? NumeroCourant() : 0;
    Depiler();
    return numero;
}

bool TTableModele::AllerA(uint32_t numero)
{
    return handle_ && XiAllerA(handle_, numero);
}

// The result tells whether the record was live, not how the routine fared. The routine may move
// the current record, as Depiler restores it afterwards.
bool TTableModele::TraiterNumero(uint32_t numero, const std::function<void()>& routine)
{
    if (!handle_)
        return false;
    Empiler();
    const bool vivant = XiAllerA(handle_, numero);
    if (vivant)
        routine();
    Depiler();
    return vivant;
}

int32_t TTableModele::IdentifiantDe(uint32_t numero)
{
    if (!handle_ || numero == 0)
        return 0;
    // XiLire fills a separate buffer, so neither the current record nor the work record moves and
    // no Empiler is needed.
    std::vector<uint8_t> tampon(static_cast<std::size_t>(XiTailleEnregistrement(handle_)));
    return XiLire(handle_, numero, tampon.data()) ? LireI32(tampon.data()) : 0;
}

bool TTableModele::Inserer()
{
    // After an insertion or a search the expected status is 1, whereas after XiModifier it is 0.
    // The marks follow a successful insertion because MarquerArticleModifie works on the current
    // record.
    if (!XiInserer(handle_) || XiStatut() != 1)
        return false;
    ServicesModele().MarquerArticleModifie(0, numeroTable_);
    ServicesModele().SignalerModificationSession();
    return true;
}

bool TTableModele::Creer(uint32_t code, std::span<const uint8_t> requete, const std::function<void(void*)>& remplir,
                         bool resultatRequete)
{
    if (!handle_)
        return false;
    TChangementModele c = RequeteCreation(*this, code, requete);
    if (resultatRequete)
        c.Reponse = TReponseChangement::SelectionSansResultat;
    return ExecuterChangement(c, [&] {
        Initialiser();
        if (remplir)
            remplir(Travail());
        // Written after `remplir`, so whatever that put in the first four bytes is replaced by 0.
        // Without `remplir`, the inserted record is all zeros.
        PoserI32(Travail(), 0);
        return Inserer();
    });
}

bool TTableModele::DonnerIdentifiantLocal(int32_t minimum)
{
    const uint32_t numero = handle_ ? NumeroCourant() : 0;
    if (numero == 0)
        return false;
    IServicesModele& s = ServicesModele();
    if (s.HorsModeExclusif() || IdentifiantCourant() != 0)
        return true;
    int32_t libre = minimum;
    // The index is ordered by identifier, so its last record holds the highest one. Reaching it
    // moves the current record, which is why the paths below return to `numero`.
    if (XiDernier(handle_, def_.IndexIdentifiant)) {
        const int32_t plusHaut = LireI32(Travail());
        // One more than this value would overflow the int32.
        if (plusHaut == INT32_MAX) {
            XiAllerA(handle_, numero);
            return false;
        }
        // With `minimum` 1 and a highest identifier of 500, the new one is 501; if the records all
        // hold 0 it is 1; with `minimum` 1000 it is 1000.
        libre = std::max(libre, plusHaut + 1);
    }
    // Going back must come before the write, or the new identifier would land in the work copy of
    // the last record.
    XiAllerA(handle_, numero);
    PoserI32(Travail(), libre);
    if (!XiModifier(handle_) || XiStatut() != 0) {
        // Reloads the record, so the identifier that was not stored leaves the work record too.
        XiAllerA(handle_, numero);
        return false;
    }
    s.MarquerArticleModifie(1, numeroTable_);
    s.SignalerModificationSession();
    return true;
}

bool TTableModele::Modifier(uint32_t code, std::span<const uint8_t> requete, const std::function<bool(void*)>& ecrire)
{
    if (!handle_ || NumeroCourant() == 0)
        return false;
    // When `ecrire` answers false the || stops there and nothing is stored, so `ecrire` must then
    // leave the work record as it found it. Unlike `remplir` and `cascade`, it is not tested for
    // being empty and must be callable.
    return ExecuterChangement(RequeteDuCourant(*this, code, requete),
                              [&] { return !ecrire(Travail()) || StockerCourant(*this); });
}

bool TTableModele::SupprimerCourant(uint32_t code, const std::function<void()>& cascade)
{
    if (!handle_ || NumeroCourant() == 0)
        return false;
    return ExecuterChangement(RequeteDuCourant(*this, code), [&] {
        // The cascade may move the current record or even delete this one. Its number is kept to
        // come back to it, and the deletion fails if it is gone.
        const uint32_t numero = NumeroCourant();
        if (cascade) {
            cascade();
            if (!XiAllerA(handle_, numero))
                return false;
        }
        IServicesModele& s = ServicesModele();
        // The mark needs the record still current, so it precedes XiSupprimer.
        s.MarquerArticleModifie(2, numeroTable_);
        const bool ok = XiSupprimer(handle_);
        s.SignalerModificationSession();
        return ok;
    });
}

bool TTableModele::SupprimerNumero(uint32_t numero, uint32_t code, const std::function<void()>& cascade)
{
    if (!handle_)
        return false;
    Empiler();
    // A number of no live record stops at the first test, so no request is made for it.
    const bool supprime = XiAllerA(handle_, numero) && SupprimerCourant(code, cascade);
    Depiler();
    return supprime;
}

bool TTableModele::SupprimerEnsemble(uint32_t code, TypeEnsembleTrie& ensemble, const std::function<void()>& cascade)
{
    if (ensemble.Nombre == 0 || !handle_)
        return true;
    TGardeTraitementModele garde(code);
    Empiler();
    // Outside exclusive mode the identifiers go, and the answer gives back
    // those of the records not deleted.
    TChangementModele c = RequeteEnsemble(*this, code, {}, ensemble);
    // This routine already holds the code through the guard and has saved the position, so the
    // change's own push is switched off.
    c.Empiler = false;
    // Answers true as soon as one live record of the set has identifier 0, since such a record
    // cannot be named to the data server. The search moves the current record; the Depiler at the
    // end undoes that.
    c.SansIdentifiant = [&] {
        for (int32_t i = 1; i <= ensemble.Nombre; ++i)
            if (XiAllerA(handle_, ensemble[i]) && IdentifiantCourant() == 0)
                return true;
        return false;
    };
    const bool resultat = ExecuterChangement(c, [&] {
        IServicesModele& s = ServicesModele();
        // The loop runs over a copy because `ensemble` is emptied to collect the numbers not
        // deleted. With {4, 7, 9} where 7 is no live record, 4 and 9 are deleted and the set ends
        // as {7}.
        TypeEnsembleTrie copie{};
        EnsembleCopier(ensemble, copie);
        EnsembleVider(ensemble);
        EnsembleInitialiser(ensemble);
        TProgressionEnsemble progression(copie.Nombre);
        for (int32_t i = 1; i <= copie.Nombre; ++i) {
            const uint32_t numero = copie[i];
            const bool vivant = XiAllerA(handle_, numero);
            if (!vivant)
                EnsembleAjouter(numero, ensemble);
            if (vivant && cascade)
                cascade();
            // A record the cascade took with it is deleted already.
            if (vivant && (!cascade || XiAllerA(handle_, numero))) {
                s.MarquerArticleModifie(2, numeroTable_);
                XiSupprimer(handle_);
                s.SignalerModificationSession();
            }
            progression.Avancer();
        }
        EnsembleVider(copie);
        // True even when some numbers remain: the caller learns of those from the set.
        return true;
    });
    Depiler();
    return resultat;
}

void TTableModele::CreerParDefaut(uint32_t code, const std::function<void()>& local)
{
    // The server's refusal is not reported: the defaults are asked for.
    static_cast<void>(ExecuterChangement(Requete(code), [&] {
        if (local)
            local();
        return true;
    }));
}

bool TTableModele::Parcourir(int32_t index, int32_t segments, const void* cle, const std::function<bool()>& routine)
{
    if (!handle_)
        return false;
    const int32_t taille = XiTailleEnregistrement(handle_);
    std::vector<uint8_t> tampon(static_cast<std::size_t>(taille));
    std::vector<uint8_t> zero(static_cast<std::size_t>(taille), 0);
    const void* debut = cle ? cle : zero.data();
    // Index 0 or a number beyond the list has no segments, and `correspond` then accepts every
    // record.
    const auto* segs =
        index >= 1 && index <= static_cast<int32_t>(def_.Index.size()) ? &def_.Index[static_cast<std::size_t>(index - 1)].Segments
                                                                       : nullptr;
    auto correspond = [&](const uint8_t* rec) {
        if (!segs || !cle)
            return true;
        for (int32_t i = 0; i < segments && i < static_cast<int32_t>(segs->size()); ++i) {
            const auto& sg = (*segs)[static_cast<std::size_t>(i)];
            // `cle` has the layout of a local record, so the same offset serves both sides. The
            // index's own comparator decides equality, which need not mean identical bytes.
            if (sg.Comparateur(rec + sg.Decalage, static_cast<const uint8_t*>(cle) + sg.Decalage, sg.Longueur) != 0)
                return false;
        }
        return true;
    };
    std::vector<uint32_t> numeros;
    if (index == 0) {
        // Record-number order has no key to start from: every record.
        Empiler();
        for (bool ok = XiPremier(handle_, 0); ok; ok = XiSuivant(handle_, 0))
            numeros.push_back(XiNumeroCourant(handle_));
        Depiler();
    } else {
        TypeCurseurXi curseur;
        // The cursor gets the whole of `cle` and no segment count, so the bytes of later segments
        // reach it too. Its records go to `tampon`, leaving the current record alone, unlike the
        // XiPremier walk above.
        XiOuvrirCurseur(curseur, handle_, index, (segments > 0 && cle) ? debut : zero.data());
        while (XiCurseurSuivant(curseur, tampon.data())) {
            // Records with equal leading segments are neighbours in index order, so the first
            // mismatch ends the group: for key 5, the walk stops at the first 6.
            if (!correspond(tampon.data()))
                break;
            numeros.push_back(curseur.Numero);
        }
    }
    // Working from collected numbers lets the routine delete records or change their keys without
    // upsetting the walk.
    return ParcourirNumeros(numeros, routine);
}

bool TTableModele::ParcourirNumeros(const std::vector<uint32_t>& numeros, const std::function<bool()>& routine)
{
    if (!handle_)
        return false;
    Empiler();
    bool arrete = false;
    for (uint32_t n : numeros) {
        if (!XiAllerA(handle_, n))
            continue;
        if (routine()) {
            arrete = true;
            break;
        }
    }
    // The earlier position is back before the caller sees the result, so a routine that stops on a
    // match must itself note which record it was.
    Depiler();
    return arrete;
}

std::vector<uint8_t> TTableModele::ConstruireBufferIdentifiants(const TypeEnsembleTrie& ensemble)
{
    std::vector<int32_t> ids;
    if (handle_) {
        std::vector<uint8_t> t(static_cast<std::size_t>(XiTailleEnregistrement(handle_)));
        // The count comes from the identifiers gathered, not from the set: three numbers with one
        // deleted give a count of 2.
        for (int32_t i = 1; i <= ensemble.Nombre; ++i)
            if (XiLire(handle_, ensemble[i], t.data()))
                ids.push_back(LireI32(t.data()));
    }
    std::vector<uint8_t> buffer;
    AjouterBufferIdentifiants(buffer, ids);
    return buffer;
}

void TTableModele::DecoderBufferIdentifiants(std::span<const uint8_t> buffer, TypeEnsembleTrie& ensemble)
{
    if (buffer.size() < 4 || !handle_)
        return;
    const TLecteurIdentifiants lecteur(buffer.data(), buffer.size());
    // A stated count of 10 with three identifiers present becomes 3, and a negative count becomes
    // 0.
    const int32_t n = std::clamp(lecteur.Nombre(), 0, lecteur.Contenus());
    Empiler();
    for (int32_t i = 0; i < n; ++i)
        if (Selectionner(lecteur[i]))
            EnsembleAjouterEnFin(NumeroCourant(), ensemble);
    Depiler();
}

bool TTableModele::LireImage(std::span<const uint8_t> image, std::string& erreur)
{
    if (!handle_)
        CreerTable();
    const auto taille = static_cast<std::size_t>(disposition_->Taille);
    if (image.empty())
        return true;
    // The zero test comes first, as the remainder would otherwise divide by zero.
    if (taille == 0 || image.size() % taille != 0) {
        erreur = "LireDonnee " + def_.Nom + " : Erreur chargement (taille " + std::to_string(image.size()) + ")";
        return false;
    }
    // Starting at `taille` skips the header record. An image of 300 bytes with records of 100
    // gives identifiers 100 and 200; a free place is passed over but still counts, so later
    // records keep their identifiers.
    for (std::size_t pos = taille; pos + taille <= image.size(); pos += taille) {
        const uint8_t* rec = image.data() + pos;
        if (EstVide(rec, disposition_->Taille))
            continue;
        // Clears what the previous record left, so fields the layout does not carry start at zero.
        Initialiser();
        if (!VersLocal(*disposition_, rec, Travail(), static_cast<int32_t>(pos), 0)) {
            erreur = "LireArticle " + def_.Nom + " : Erreur de convertion";
            return false;
        }
        PoserI32(Travail(), static_cast<int32_t>(pos));
        // Inserts directly rather than through Inserer: loading an image is no local edit and
        // leaves no marks.
        if (!XiInserer(handle_)) {
            // The literal is split because a hexadecimal escape takes in all the hex digits that
            // follow, and the "a" is one.
            erreur = "LireArticle " + def_.Nom + " : Erreur de cr\xE9" "ation";
            return false;
        }
        if (def_.ApresLecture)
            def_.ApresLecture(rec, Travail());
    }
    // Leaves the table with no current record.
    XiAllerA(handle_, 0);
    return true;
}

std::vector<uint8_t> TTableModele::EcrireImage()
{
    // The image is written in the current layout, whatever older layout Declarer chose.
    const auto taille = static_cast<std::size_t>(def_.Dispositions.back().Taille);
    std::vector<uint8_t> image(taille, 0xFF);
    if (!handle_)
        return image;
    Empiler();
    std::vector<uint32_t> numeros;
    // The numbers are gathered first because the loop below modifies the records it visits.
    for (bool ok = XiPremier(handle_, 0); ok; ok = XiSuivant(handle_, 0))
        numeros.push_back(NumeroCourant());
    std::vector<uint8_t> tampon(taille);
    for (uint32_t n : numeros) {
        if (!XiAllerA(handle_, n))
            continue;
        const auto position = static_cast<int32_t>(image.size());
        // Bytes the conversion does not write would otherwise keep the previous record's values.
        std::fill(tampon.begin(), tampon.end(), 0);
        // A record that does not convert is left out and uses up no identifier, since the image
        // has not grown.
        if (!VersReseau(def_.Dispositions.back(), Travail(), tampon.data(), position, 1))
            continue;
        // Writing the image also renumbers the local table so that both agree: with records of 100
        // bytes the first gets 100, the next 200.
        PoserI32(Travail(), position);
        XiModifier(handle_);
        image.insert(image.end(), tampon.begin(), tampon.end());
    }
    Depiler();
    return image;
}

std::string TTableModele::NomCourant() const
{
    return def_.ChampNom < 0 ? std::string() : TexteCourant(def_.ChampNom, def_.CapaciteNom);
}

std::string TTableModele::NomDe(uint32_t numero) const
{
    return def_.ChampNom < 0 ? std::string() : TexteDe(numero, def_.ChampNom, def_.CapaciteNom);
}

std::string TTableModele::TexteCourant(int32_t decalage, int capacite) const
{
    if (!handle_ || NumeroCourant() == 0)
        return {};
    // Reads the work record, so edits not yet stored show here, while TexteDe reads the stored
    // record.
    return LireChaineCourte(static_cast<const uint8_t*>(Travail()) + decalage, capacite);
}

std::string TTableModele::TexteDe(uint32_t numero, int32_t decalage, int capacite) const
{
    if (!handle_ || numero == 0)
        return {};
    std::vector<uint8_t> tampon(static_cast<std::size_t>(XiTailleEnregistrement(handle_)));
    if (!XiLire(handle_, numero, tampon.data()))
        return {};
    return LireChaineCourte(tampon.data() + decalage, capacite);
}

// ---- Conversions and declaration -------------------------------------------------

bool TTableModele::VersLocal(const TDispositionReseau& disposition, const uint8_t* reseau, void* local,
                             int32_t identifiant, uint8_t genre) const
{
    // A deletion carries no fields to convert.
    if (genre == 2)
        return true;
    // A conversion of its own has full charge of the local record, identifier included: field 0 is
    // not written here after it.
    if (disposition.VersLocal)
        return disposition.VersLocal(reseau, local, identifiant, genre);
    if (disposition.Champs.empty())
        return false;
    if (!ChampsVersLocal(disposition.Champs, reseau, disposition.Taille, local, def_.TailleLocale))
        return false;
    PoserI32(local, identifiant);
    return true;
}

bool TTableModele::VersReseau(const TDispositionReseau& disposition, const void* local, uint8_t* reseau,
                              int32_t identifiant, uint8_t genre) const
{
    if (genre == 2)
        return true;
    // A conversion of its own writes the current layout only: it fits no
    // other size.
    if (def_.VersReseau && &disposition == &def_.Dispositions.back())
        return def_.VersReseau(local, reseau, identifiant, genre);
    if (!disposition.Champs.empty())
        return ChampsVersReseau(disposition.Champs, local, def_.TailleLocale, reseau, disposition.Taille);
    return false;
}

int32_t TTableModele::DeclarerDans(TNetBase& base, const TypeVersion& version)
{
    const TDispositionReseau& d = DispositionPourVersion(def_.Dispositions, version);
    // The lambdas below keep this pointer and `this`, so the table must outlive their use by the
    // network table.
    const TDispositionReseau* disposition = &d;
    TypeProceduresNetXi p;
    p.NetXiToXi = [this, disposition](const uint8_t* r, void* l, int32_t v, int32_t genre) {
        // A modification is not cleared, so local fields missing from the network layout keep
        // their values.
        if (genre == 0)
            std::memset(l, 0, static_cast<std::size_t>(def_.TailleLocale)); // a new record starts empty
        return VersLocal(*disposition, r, l, v, static_cast<uint8_t>(genre));
    };
    p.XiToNetXi = [this, disposition](const void* l, uint8_t* r, int32_t v, int32_t genre) {
        return VersReseau(*disposition, l, r, v, static_cast<uint8_t>(genre));
    };
    // ApresChargement takes precedence, and its non-zero result is passed on as an error. Default
    // creations alone report no error.
    if (def_.ApresChargement) {
        p.ApresChargementFichier = [&base, apres = def_.ApresChargement] { return apres(base.ContientEtat(5)) != 0; };
    } else if (def_.CreationsParDefaut) {
        p.ApresChargementFichier = [&base, creer = def_.CreationsParDefaut] {
            if (!base.ContientEtat(5))
                creer();
            return false;
        };
    }
    p.ApresLectureArticle = def_.ApresLecture;
    p.AvantModification = def_.AvantModification;
    p.ApresModification = def_.ApresModification;
    p.ModificationSignalee = def_.ModificationSignalee;
    p.ModificationSignaleeSuite = def_.ModificationSignaleeSuite;
    p.SelectionParNumero = def_.SelectionParNumero;
    p.ApresVidage = [this](TNetXi&) { CreerTable(); };
    p.SelectionParId = [this](int32_t id) { return Selectionner(id); };
    // The network table receives the address of handle_, so both sides work on one handle variable
    // and see it change together.
    TNetXi* t = base.CreerTable(&handle_, d.Taille, def_.Nom, def_.Nom, false);
    t->DefinirConversions(std::move(p));
    for (const auto& fabrique : def_.Verificateurs)
        t->AjouterVerificateur(fabrique());
    // Comes after the creation because the table number is known only then.
    Declarer(version, t->NumeroTable());
    return t->NumeroTable();
}

// ---- Helpers -----------------------------------------------------------------

void CopierChaineCourte(const void* source, int capaciteSource, void* destination, int capaciteDestination)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    // A length byte of 30 in a source of capacity 20, copied to a capacity of 10, gives 10. The
    // destination needs capacity + 1 bytes, and memmove allows the two strings to overlap.
    const int n = std::min({static_cast<int>(s[0]), capaciteSource, capaciteDestination});
    std::memmove(d + 1, s + 1, static_cast<std::size_t>(n));
    d[0] = static_cast<uint8_t>(n);
    std::memset(d + 1 + n, 0, static_cast<std::size_t>(capaciteDestination - n));
}

void EcrireChaineCourte(std::string_view texte, void* destination, int capacite)
{
    auto* d = static_cast<uint8_t*>(destination);
    // "LUNDI" with capacity 3 is stored as length 3 and "LUN". The capacity must fit the length
    // byte, so at most 255, and the text must not overlap the destination because memcpy is used.
    const int n = std::min(static_cast<int>(texte.size()), capacite);
    d[0] = static_cast<uint8_t>(n);
    std::memcpy(d + 1, texte.data(), static_cast<std::size_t>(n));
    std::memset(d + 1 + n, 0, static_cast<std::size_t>(capacite - n));
}

std::string LireChaineCourte(const void* source, int capacite)
{
    const auto* s = static_cast<const uint8_t*>(source);
    // The clamp keeps a length byte above the capacity from reading beyond the field.
    const int n = std::min(static_cast<int>(s[0]), capacite);
    return std::string(reinterpret_cast<const char*>(s + 1), static_cast<std::size_t>(n));
}

uint32_t NumeroDeReference(int32_t slot, int32_t identifiant, uint32_t actuel)
{
    // The cast gives nullptr both for an empty slot and for a network table that is not a
    // TTableModele.
    auto* t = dynamic_cast<TTableModele*>(TableDuSlot(slot));
    if (!t || !t->Existe())
        return actuel;
    const uint32_t numero = t->NumeroDeIdentifiant(identifiant);
    // An identifier of 0 also finds nothing and keeps `actuel`, so a caller that wants "no
    // reference" in that case passes 0 as `actuel`.
    return numero != 0 ? numero : actuel;
}

int32_t IdentifiantDeReference(int32_t slot, uint32_t numero)
{
    auto* t = dynamic_cast<TTableModele*>(TableDuSlot(slot));
    return t ? t->IdentifiantDe(numero) : 0;
}

TProgressionEnsemble::TProgressionEnsemble(int32_t nombre) : active_(nombre > 1), maximum_(nombre)
{
    if (!active_)
        return;
    texte_ = TexteCle(CleTraitementEnCours);
    DebuterProgression(texte_);
    AvancerProgression(texte_, 0, maximum_, true);
}

TProgressionEnsemble::~TProgressionEnsemble()
{
    // Tests the same flag as the constructor, so a progress that was not begun is not ended.
    if (active_)
        TerminerProgression();
}

void TProgressionEnsemble::Avancer()
{
    if (!active_ || valeur_ >= maximum_)
        return;
    ++valeur_;
    AvancerProgression(texte_, valeur_, maximum_, false);
}
