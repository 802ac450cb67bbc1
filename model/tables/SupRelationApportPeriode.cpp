/*
 * Keeps the relations between a resource and a subject contribution: converts them between network
 * and local form, ticks and deletes them, and checks them. References travel as identifiers and
 * are held locally as record numbers, so both conversions resolve them and refuse a record with a
 * missing one. Changes go through ExecuterChangement, which gets a request for the server and a
 * function for the local work. The four verifiers read the work record of the current relation and
 * correct it through the deletion, calendar and tick functions here, so that record must be loaded
 * before they run.
 */
#include "model/tables/SupRelationApportPeriode.h"

#include "dataclient/NetXi.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCalendrier.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Erreur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {
namespace relationapportperiode {

// The literals are split after the accent because a hex escape takes as many hex digits as follow:
// joined up, the d and e of the next letters would be read as part of the number.
const char* const TexteRessource = "Impossible d'acc\xE9" "der \xE0 la ressource";
const char* const TexteApport = "Impossible d'acc\xE9" "der \xE0 l'apport mati\xE8re";
const char* const TexteCalendrier = "Impossible d'acc\xE9" "der au calendrier";

// Resolves the three references before concluding, so that one error can name several missing
// ones. The destination is partly written even when the record is refused, and must not be used
// then.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    TypeRelationApportPeriode& r = *static_cast<TypeRelationApportPeriode*>(destination);
    r.Identifiant = identifiant;
    std::vector<std::string> textes;
    const int32_t ressource = LireI32(s), apport = LireI32(s + 4), calendrier = LireI32(s + 8);
    r.Ressource = ressource == 0 ? 0 : NumeroDeReference(SlotRessource, ressource, 0);
    if (r.Ressource == 0)
        textes.emplace_back(TexteRessource);
    r.Apport = apport == 0 ? 0 : NumeroDeReference(SlotApportMatiere, apport, 0);
    if (r.Apport == 0)
        textes.emplace_back(TexteApport);
    r.Calendrier = calendrier == 0 ? 0 : NumeroDeReference(SlotCalendrier, calendrier, 0);
    if (calendrier != 0 && r.Calendrier == 0)
        textes.emplace_back(TexteCalendrier);
    // A period means nothing without its calendar, so the received value is dropped when the
    // calendar identifier is 0.
    r.Periode = calendrier == 0 ? 0 : LireI32(s + 12);
    r.Coche = s[16];
    return ConclureConversion("Export TNetRelationApportPeriode", std::move(textes));
}

// Goes the other way, from record numbers to identifiers. The buffer is written only after the
// references are resolved, so a refused record leaves it as it was.
bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const TypeRelationApportPeriode& r = *static_cast<const TypeRelationApportPeriode*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    std::vector<std::string> textes;
    const int32_t ressource = IdentifiantDeReference(SlotRessource, r.Ressource);
    if (ressource == 0)
        textes.emplace_back(TexteRessource);
    const int32_t apport = IdentifiantDeReference(SlotApportMatiere, r.Apport);
    if (apport == 0)
        textes.emplace_back(TexteApport);
    const int32_t calendrier = r.Calendrier == 0 ? 0 : IdentifiantDeReference(SlotCalendrier, r.Calendrier);
    if (r.Calendrier != 0 && calendrier == 0)
        textes.emplace_back(TexteCalendrier);
    if (!ConclureConversion("Import TNetRelationApportPeriode", std::move(textes)))
        return false;
    // Clears the 20 bytes first, since the fields fill 0 to 16 and the last three would otherwise
    // carry leftover memory.
    std::fill(d, d + TailleReseauRelationApportPeriode, uint8_t{0});
    PoserI32(d, ressource);
    PoserI32(d + 4, apport);
    PoserI32(d + 8, calendrier);
    PoserI32(d + 12, calendrier == 0 ? 0 : r.Periode);
    d[16] = r.Coche;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RAP";
    d.Slot = SlotRelationApportPeriode;
    d.TailleLocale = sizeof(TypeRelationApportPeriode);
    const TSegmentIndex ressource{offsetof(TypeRelationApportPeriode, Ressource), 4, ComparerCardinaux};
    const TSegmentIndex apport{offsetof(TypeRelationApportPeriode, Apport), 4, ComparerCardinaux};
    // The order gives the index numbers used by the walks and the search below. The unique pair at
    // position 2 makes the insertion in CocherApportPeriode fail when the relation is already
    // there.
    d.Index = {
        {{{offsetof(TypeRelationApportPeriode, Identifiant), 4, ComparerEntiers32}}, false},
        {{ressource, apport}, true},
        {{ressource}, false},
        {{apport}, false},
        {{{offsetof(TypeRelationApportPeriode, Calendrier), 4, ComparerCardinaux}}, false},
    };
    d.IndexIdentifiant = 1;
    d.Dispositions = {
        {false, {}, TailleReseauRelationApportPeriode, VersLocal, "TNetRelationApportPeriode"}};
    d.VersReseau = VersReseau;
    d.CreationsParDefaut = CreerApportsPeriodeParDefaut;
    d.Verificateurs = {
        []() -> TVerificationArticle* { return new TVerificateurRessourceRelationApportPeriode; },
        []() -> TVerificationArticle* { return new TVerificateurApportMatiereRelationApportPeriode; },
        []() -> TVerificationArticle* { return new TVerificateurCalendrierRelationApportPeriode; },
        []() -> TVerificationArticle* { return new TVerificateurCocheRelationApportPeriode; },
    };
    return d;
}

// The records of index `index` (3 resource, 4 contribution) with that
// record number.
bool RecordsDe(int32_t index, uint32_t numero, const std::function<bool()>& routine)
{
    TTableModele& t = TableApportPeriode();
    if (!t.Existe() || numero == 0)
        return false;
    // Just the segment the index sorts on is filled; the 1 passed to Parcourir limits the match to
    // that one segment.
    TypeRelationApportPeriode cle{};
    (index == 3 ? cle.Ressource : cle.Apport) = numero;
    return t.Parcourir(index, 1, &cle, routine);
}

// Deletes the records of a resource / contribution under `code`.
void SupprimerDe(uint32_t code, TTableModele& proprietaire, uint32_t numero, int32_t index)
{
    TTableModele& t = TableApportPeriode();
    if (!t.Existe())
        return;
    std::vector<uint8_t> requete(4);
    PoserI32(requete.data(), proprietaire.IdentifiantDe(numero));
    static_cast<void>(ExecuterChangement(Requete(code, 0, requete), [&] {
        // SupprimerApportPeriode returns false, so the walk goes on to the last match instead of
        // stopping after the first deletion.
        RecordsDe(index, numero, SupprimerApportPeriode);
        return true;
    }));
}

// Guard of the four rules: a correction by another rule may have deleted the relation, and its
// work record then has nothing left to check.
bool CourantVivant()
{
    TTableModele& t = TableApportPeriode();
    return EnregistrementVivant(t, t.NumeroCourant());
}

TResultat* Supprimer(TOptionsVerificationArticle& options)
{
    options.Repeter = false;
    static_cast<void>(SupprimerApportPeriode());
    return nullptr;
}

} // namespace relationapportperiode
} // namespace

QZ_DEFINIR_UNITE_TABLE(ApportPeriode, TypeRelationApportPeriode, relationapportperiode::Definir)

QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurRessourceRelationApportPeriode, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurApportMatiereRelationApportPeriode, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurCalendrierRelationApportPeriode, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurCocheRelationApportPeriode, TVerificationArticle)

void CreerApportsPeriodeParDefaut()
{
    TableApportPeriode().CreerParDefaut(CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT, {});
}

// Tries the insertion first and falls back on the existing relation, so the caller need not know
// whether the pair is already there. The same call clears a tick when `coche` is false; in
// exclusive mode, on a pair without relation, it then makes an unticked one.
bool CocherApportPeriode(uint32_t ressource, uint32_t apport, bool coche)
{
    TTableModele& t = TableApportPeriode();
    if (!t.Existe())
        return false;
    TGardeTraitementModele garde(CM_CREER_RELATION_APPORT_PERIODE_COCHE);
    IServicesModele& s = ServicesModele();
    TTableModele& res = TableRessource();
    TTableModele& app = TableApportMatiere();
    if (res.Existe())
        res.Empiler();
    if (app.Existe())
        app.Empiler();
    // Both must be live for the request; locally an existing relation takes
    // the mark.
    std::vector<uint8_t> requete(TailleReseauRelationApportPeriode, 0);
    PoserI32(requete.data(), res.IdentifiantDe(ressource));
    PoserI32(requete.data() + 4, app.IdentifiantDe(apport));
    // Bytes 8 to 15 stay zero: no calendar, period 0. The flag sits at 16, as in VersReseau.
    requete[16] = coche ? 1 : 0;
    TChangementModele c = RequeteCreation(t, CM_CREER_RELATION_APPORT_PERIODE_COCHE, requete);
    c.Empiler = false;
    c.Condition = [&] {
        return EnregistrementVivant(res, ressource) && EnregistrementVivant(app, apport);
    };
    const bool resultat = ExecuterChangement(c, [&] {
        bool fait = false;
        t.Initialiser();
        TypeRelationApportPeriode& r = ApportPeriodeCourant();
        r.Ressource = ressource;
        r.Apport = apport;
        r.Coche = coche ? 1 : 0;
        // A record counts as made when the insertion succeeds and leaves status 1; a pair already
        // present is refused by unique index 2 and goes to the other branch.
        if (XiInserer(t.Handle()) && XiStatut() == 1) {
            s.MarquerArticleModifie(0, t.NumeroTable());
            fait = true;
        } else {
            // The work record is the search key here. Once the pair is found it holds the stored
            // relation, so changing just the flag keeps its identifier, calendar and period.
            t.Initialiser();
            ApportPeriodeCourant().Ressource = ressource;
            ApportPeriodeCourant().Apport = apport;
            XiChercher(t.Handle(), 2);
            if (XiStatut() == 1) {
                ApportPeriodeCourant().Coche = coche ? 1 : 0;
                fait = XiModifier(t.Handle());
                if (fait)
                    s.MarquerArticleModifie(1, t.NumeroTable());
            }
        }
        s.SignalerModificationSession();
        return fait;
    });
    if (app.Existe())
        app.Depiler();
    if (res.Existe())
        res.Depiler();
    return resultat;
}

bool SupprimerApportPeriode()
{
    static_cast<void>(TableApportPeriode().SupprimerCourant(CM_SUPPRIMER_RELATION_APPORT_PERIODE));
    return false;
}

void EffacerCalendrierApportPeriode()
{
    TTableModele& t = TableApportPeriode();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return;
    // Calendar and period are cleared together to keep the rule that a relation without calendar
    // has period 0.
    ApportPeriodeCourant().Calendrier = 0;
    ApportPeriodeCourant().Periode = 0;
    XiModifier(t.Handle());
}

void SupprimerApportsPeriodeDeRessource(uint32_t ressource)
{
    using namespace relationapportperiode;
    SupprimerDe(CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE, TableRessource(), ressource, 3);
}

void SupprimerApportsPeriodeDApport(uint32_t apport)
{
    relationapportperiode::SupprimerDe(CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT, TableApportMatiere(), apport, 4);
}

bool ParcourirApportsPeriodeDeRessourceCourante(const std::function<bool()>& routine)
{
    TTableModele& r = TableRessource();
    return r.Existe() && relationapportperiode::RecordsDe(3, r.NumeroCourant(), routine);
}

bool ParcourirApportsPeriodeDApportCourant(const std::function<bool()>& routine)
{
    TTableModele& a = TableApportMatiere();
    return a.Existe() && relationapportperiode::RecordsDe(4, a.NumeroCourant(), routine);
}

// Tests existence before kind, since the kind of a missing resource would tell nothing. Both
// errors lead to the same correction, the deletion.
TErreurPossedee TVerificateurRessourceRelationApportPeriode::VerifierArticle(TOptionsVerificationArticle&)
{
    if (!relationapportperiode::CourantVivant())
        return nullptr;
    const uint32_t ressource = ApportPeriodeCourant().Ressource;
    if (!RessourceExiste(ressource))
        return ErreurReferenceAbsente("Impossible d'acc\xE8" "der \xE0 la ressource no = ", ressource);
    const uint8_t genre = GenreRessource(ressource);
    if (genre != GenreDiplome && genre != GenreTD && genre != GenreOption)
        return TErreurPossedee(new TErreur("Genre de ressource incompatible"));
    return nullptr;
}

TResultat* TVerificateurRessourceRelationApportPeriode::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return relationapportperiode::Supprimer(options);
}

TErreurPossedee TVerificateurApportMatiereRelationApportPeriode::VerifierArticle(TOptionsVerificationArticle&)
{
    using namespace relationapportperiode;
    if (!CourantVivant())
        return nullptr;
    const uint32_t apport = ApportPeriodeCourant().Apport;
    if (EnregistrementVivant(TableApportMatiere(), apport))
        return nullptr;
    return ErreurReferenceAbsente("Impossible d'acc\xE8" "der \xE0 l'apport mati\xE8re no = ", apport);
}

TResultat* TVerificateurApportMatiereRelationApportPeriode::InitialiserOptions(TOptionsVerificationArticle& options)
{
    return relationapportperiode::Supprimer(options);
}

TErreurPossedee TVerificateurCalendrierRelationApportPeriode::VerifierArticle(TOptionsVerificationArticle&)
{
    using namespace relationapportperiode;
    if (!CourantVivant())
        return nullptr;
    const uint32_t calendrier = ApportPeriodeCourant().Calendrier;
    // A relation without calendar is valid, so 0 passes before the liveness test.
    if (calendrier == 0 || EnregistrementVivant(TableCalendrier(), calendrier))
        return nullptr;
    return ErreurReferenceAbsente("Impossible d'acc\xE8" "der au calendrier no =", calendrier);
}

// The relation itself is kept: its resource and contribution may still be valid, so just the
// calendar and the period are dropped.
TResultat* TVerificateurCalendrierRelationApportPeriode::InitialiserOptions(TOptionsVerificationArticle& options)
{
    options.Repeter = false;
    EffacerCalendrierApportPeriode();
    return nullptr;
}

// Checks the resource's kind, then the course type reached through the contribution. For example,
// a ticked TD needs a type of kind 2: kind 3 gives the structure error, while a ticked diploma
// stops earlier with the kind error. An unticked relation passes untested.
TErreurPossedee TVerificateurCocheRelationApportPeriode::VerifierArticle(TOptionsVerificationArticle&)
{
    if (!relationapportperiode::CourantVivant())
        return nullptr;
    const TypeRelationApportPeriode& r = ApportPeriodeCourant();
    if (!r.Coche)
        return nullptr;
    const uint8_t genre = GenreRessource(r.Ressource);
    if (genre != GenreTD && genre != GenreOption)
        return TErreurPossedee(new TErreur("Genre d'apport p\xE9riode incompatible "));
    TypeApportMatiere a{};
    const uint32_t typologie = XiLire(TableApportMatiere().Handle(), r.Apport, &a) ? a.Typologie : 0;
    const uint8_t attendu = genre == GenreTD ? 2 : 3;
    if (GenreTypologieCours(typologie) != attendu)
        return TErreurPossedee(new TErreur("Structure d'apport p\xE9riode incompatible"));
    return nullptr;
}

TResultat* TVerificateurCocheRelationApportPeriode::InitialiserOptions(TOptionsVerificationArticle& options)
{
    options.Repeter = false;
    const TypeRelationApportPeriode r = ApportPeriodeCourant();
    // In exclusive mode the insertion tried by CocherApportPeriode meets this very relation on the
    // pair index, so the second branch finds it and clears its flag.
    CocherApportPeriode(r.Ressource, r.Apport, false);
    return nullptr;
}
