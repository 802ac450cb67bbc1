// Contributions per period (".RAP", slot 41): a diploma, TD or option tied
// to a subject contribution (model/tables/SupApportMatiere.h), optionally for one
// period of a calendar, with a tick flag.
//
// Local record (24 bytes): identifier, resource (record number in ".RES",
// kinds 2 to 4), contribution (record number in ".PAM"), calendar (record
// number in ".CAL", 0 none), period (0 without calendar), ticked. Indexes:
// 1 identifier, 2 (resource, contribution) unique, 3 resource, 4
// contribution, 5 calendar.
//
// Network record (20 bytes): resource id, contribution id, calendar id (0
// none), period, ticked (1 byte, 3 to the word's end). A record whose
// resource, contribution or calendar the base does not hold is not read (or
// written), and the table's error says which; calendar id 0 reads as no
// calendar and period 0.
//
// The records go with their resource, their contribution, or when the
// contribution's course type changes kind; the only one this program makes
// is the tick correction of the base verification. The network table runs
// four record rules there: resource, contribution, calendar and tick (see
// the verifiers below).
#pragma once

#include "dataclient/CodesTraitement.h"
#include "datastore/Verification.h"
#include "model/frame/UniteTable.h"

#include <cstdint>
#include <functional>

struct TypeRelationApportPeriode {
    int32_t Identifiant;
    uint32_t Ressource;
    uint32_t Apport;
    uint32_t Calendrier;
    int32_t Periode;
    uint8_t Coche;
    uint8_t Libre[3];
};
static_assert(sizeof(TypeRelationApportPeriode) == 24);

inline constexpr int32_t SlotRelationApportPeriode = 41;
inline constexpr int32_t TailleReseauRelationApportPeriode = 20;

// TableApportPeriode, DefinitionApportPeriode, CreerTableApportPeriode,
// LibererTableApportPeriode, EmpilerApportPeriode, DepilerApportPeriode,
// SelectionnerApportPeriode (index 1), ApportPeriodeCourant (the work
// record), IdentifiantApportPeriode (model/frame/UniteTable.h).
QZ_UNITE_TABLE(ApportPeriode, TypeRelationApportPeriode)

// Outside exclusive mode the server is asked to create what it misses; in
// exclusive mode nothing is created.
void CreerApportsPeriodeParDefaut();
// Sets the tick flag of a (resource, contribution) pair (record numbers).
// Outside exclusive mode both must be live records (else false, nothing
// sent): the 20-byte request (resource id, contribution id, 0, 0, flag) is
// sent and the answer's identifier selected (the result). In exclusive mode
// a new record without calendar is inserted, or the pair's record takes the
// flag. The positions of resources and contributions are kept.
bool CocherApportPeriode(uint32_t ressource, uint32_t apport, bool coche);
// Deletes the current record; false always, so that it can serve as a walk
// routine.
[[nodiscard]] bool SupprimerApportPeriode();
// Clears the calendar and the period of the current record and rewrites it
// locally (nothing sent).
void EffacerCalendrierApportPeriode();
// Deletes every record of a resource / of a contribution (record number):
// outside exclusive mode the request carries its identifier; locally each
// record goes through SupprimerApportPeriode.
void SupprimerApportsPeriodeDeRessource(uint32_t ressource);
void SupprimerApportsPeriodeDApport(uint32_t apport);
// Walk the records of the current resource / contribution, each made
// current, calling `routine` until it returns true; true when stopped. The
// position is kept.
bool ParcourirApportsPeriodeDeRessourceCourante(const std::function<bool()>& routine);
bool ParcourirApportsPeriodeDApportCourant(const std::function<bool()>& routine);

// The record rules: each reports under its class name; the corrections
// are applied by a verification with correction.
//  - the resource is live (else deleted) and a diploma, TD or option
//    (else deleted);
//  - the contribution is live (else deleted);
//  - a calendar set is live (else calendar and period cleared);
//  - a ticked record is a TD whose contribution's course type is of kind 2
//    or an option whose type is of kind 3 (else the flag is cleared
//    through CocherApportPeriode).
class TVerificateurRessourceRelationApportPeriode : public TVerificationArticle {
    QZ_CLASSE(TVerificateurRessourceRelationApportPeriode)
    TVerificateurRessourceRelationApportPeriode() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurApportMatiereRelationApportPeriode : public TVerificationArticle {
    QZ_CLASSE(TVerificateurApportMatiereRelationApportPeriode)
    TVerificateurApportMatiereRelationApportPeriode() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurCalendrierRelationApportPeriode : public TVerificationArticle {
    QZ_CLASSE(TVerificateurCalendrierRelationApportPeriode)
    TVerificateurCalendrierRelationApportPeriode() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

class TVerificateurCocheRelationApportPeriode : public TVerificationArticle {
    QZ_CLASSE(TVerificateurCocheRelationApportPeriode)
    TVerificateurCocheRelationApportPeriode() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};
