// One write of the timetable model: a request to the data server, or, in
// exclusive mode, the local change.
//
// Every change of a table runs the same steps, written once in
// ExecuterChangement:
//  1. the change's operation code is pushed for its whole length
//     (TGardeTraitementModele), unless the caller already holds it
//     (`Empiler` false) or, in exclusive mode, the local change runs under
//     the codes of its own changes (`EmpilerPourRequeteSeule`);
//  2. in exclusive mode the local change runs and its result is the change's;
//     nothing is sent; the change is counted as a local one
//     (IServicesModele::CompterModificationLocale), settings included, so
//     that the end of the mode knows this copy differs from the server's;
//  3. nothing is sent, and the change fails, when a condition of the request
//     does not hold (`Condition`), or when the request names a record by
//     its identifier (`Nomme`: the parameter is the identifier of a record
//     of `Table`; `SansIdentifiant` for records named in its bytes) and that
//     identifier is 0 (a record made locally in exclusive mode, unknown to
//     the data server): a line in the log says so;
//  4. the request goes with the code, the parameter and the bytes, and its
//     answer is read as `Reponse` says: nothing (the result is the
//     request's); the 4-byte identifier of a record of `Table`, made current
//     (the result is the selection's, or the request's); or up to
//     `TailleReponse` bytes (at least `TailleMinimale`, else a failure);
//  5. once the change succeeded there, `Recevoir` gets the answer's bytes
//     (the follow-up of the request: read the answer, extract the record).
//     A refusal is always the caller's result: a change the data server did
//     not take is never answered as done.
// Every request whose parameter is the identifier of a record is built with
// RequeteDuCourant or RequeteNommee, so that identifier 0 never goes; one
// that names records in its bytes says so with SansIdentifiant.
// The local change stores and marks what it changes; StockerCourant below is
// the usual one (the work record written back, marked as a modification).
//
// The typed builders (OctetsChamp, ModifierChamp) take the field of the
// record by its member pointer: a short string TypeChaineCourte<N> goes as
// its N + 1-byte image, an integer little-endian in its own width, a double
// as its 8 bytes, the layouts the field rows (model/ChampsReseau.h) give the
// same fields.
//
// Main thread only, like every table operation.
#pragma once

#include "datastore/Xi.h"
#include "model/frame/ServicesModele.h"
#include "model/frame/TableModele.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/Octets.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

// How the data server's answer to a change is read.
enum class TReponseChangement : uint8_t {
    Aucune,    // no answer data: the result is the request's
    Selection, // 4 bytes, a record of `Table` made current: the result is the selection's
    SelectionSansResultat, // the same, but the result is the request's
    Donnees,   // up to `TailleReponse` bytes: the result is the request's
};

struct TChangementModele {
    uint32_t Code = 0;
    int32_t Parametre = 0;
    std::vector<uint8_t> Donnees;
    TReponseChangement Reponse = TReponseChangement::Aucune;
    // Selection: the table of the record the answer names. Nomme: the table
    // of the record the parameter names (its name goes to the log).
    TTableModele* Table = nullptr;
    bool Nomme = false;
    // For a request naming records in its bytes: run before sending, true
    // when one of them has no identifier (nothing is sent, as for Nomme).
    std::function<bool()> SansIdentifiant;
    // A condition of the request, checked outside exclusive mode only, before
    // sending: false sends nothing and the change fails (the local change is
    // not bound by it).
    std::function<bool()> Condition;
    uint32_t TailleReponse = 0;
    uint32_t TailleMinimale = 0;
    std::function<void(std::span<const uint8_t> reponse)> Recevoir;
    bool FenetreAttente = false;
    bool Empiler = true;
    // The code is pushed for the request only: the local change runs under
    // the codes of the changes it makes.
    bool EmpilerPourRequeteSeule = false;
};

// ---- Changes ---------------------------------------------------------------------

// A request under `code` with `parametre` and `donnees`, no answer data.
TChangementModele Requete(uint32_t code, int32_t parametre = 0, std::span<const uint8_t> donnees = {});
// A creation in `table`: parameter 0, the answer's identifier made current.
TChangementModele RequeteCreation(TTableModele& table, uint32_t code, std::span<const uint8_t> donnees);
// A request about the current record of `table`: its identifier as the
// parameter (0 sends nothing).
TChangementModele RequeteDuCourant(TTableModele& table, uint32_t code, std::span<const uint8_t> donnees = {});
// A request about the record of `table` whose identifier is `identifiant`,
// as the parameter (0 sends nothing).
TChangementModele RequeteNommee(TTableModele& table, uint32_t code, int32_t identifiant,
                                std::span<const uint8_t> donnees = {});
// A request about a set of records of `table`: `entete`, the identifier
// buffer of the set (TTableModele::ConstruireBufferIdentifiants), then
// `zeros` zero bytes; the answer, at most as long as the buffer, is the
// buffer of the records not done, which `ensemble` then holds. `ensemble`
// must outlive the change.
TChangementModele RequeteEnsemble(TTableModele& table, uint32_t code, std::vector<uint8_t> entete,
                                  TypeEnsembleTrie& ensemble, std::size_t zeros = 0);

// ---- The executor ----------------------------------------------------------------

// Runs the change (steps above): `local` in exclusive mode (none: true),
// else the request.
[[nodiscard]] bool ExecuterChangement(const TChangementModele& changement, const std::function<bool()>& local);

// In exclusive mode (the local change is due): false in the normal case.
bool EnModeExclusif();

// ---- Local changes ---------------------------------------------------------------

// The work record of `table` written back to its current record: marked as
// a modification and the session signalled when stored; when refused (an
// index's uniqueness) the work record is read back and the result is false.
bool StockerCourant(TTableModele& table);

// ---- Settings ------------------------------------------------------------------------

// An integer setting held in `variable`, through ChangerReglage: nothing
// (false) when `valeur` is the same; otherwise under `code` stored locally
// (`force`, or in exclusive mode: `variable` takes the value and the session
// is signalled) or the request goes with parameter 0 and the value as its
// data (4 bytes little-endian, 1 for a one-byte setting).
template <std::integral T>
[[nodiscard]] bool ChangerReglageEntier(T& variable, T valeur, bool force, uint32_t code, bool fenetreAttente = false)
{
    uint8_t d[4];
    PoserI32(d, static_cast<int32_t>(valeur));
    return ChangerReglage(valeur == variable, force, code, 0, std::span<const uint8_t>(d, sizeof(T) == 1 ? 1 : 4),
                          fenetreAttente, [&] {
                              variable = valeur;
                              ServicesModele().SignalerModificationSession();
                          });
}
// The same with the value as the request's parameter and no data.
template <std::integral T>
[[nodiscard]] bool ChangerReglageParametre(T& variable, T valeur, bool force, uint32_t code)
{
    return ChangerReglage(valeur == variable, force, code, static_cast<int32_t>(valeur), {}, false, [&] {
        variable = valeur;
        ServicesModele().SignalerModificationSession();
    });
}

// ---- Typed builders ---------------------------------------------------------------

// The request image of a field's value.
template <std::size_t N>
std::vector<uint8_t> OctetsChamp(const TypeChaineCourte<N>&, std::string_view texte)
{
    std::vector<uint8_t> o(N + 1);
    EcrireChaineCourte(texte, o.data(), static_cast<int>(N));
    return o;
}
template <std::integral T>
std::vector<uint8_t> OctetsChamp(const T&, T valeur)
{
    std::vector<uint8_t> o(sizeof(T));
    PoserPetitBoutiste(o.data(), valeur);
    return o;
}
inline std::vector<uint8_t> OctetsChamp(const double&, double valeur)
{
    std::vector<uint8_t> o(8);
    PoserR64(o.data(), valeur);
    return o;
}

// Whether an equal value is written again locally (a modification mark
// anyway) or changes nothing (true, no mark).
enum class TEgalite : uint8_t { Ecrire, Ignorer };

// A change of the current record of `table` (record type R): the request
// carries the current record's identifier and `octets`; locally `ecrire`
// changes the work record (false: the value is the same, nothing is
// written and the result is true), which is then stored (StockerCourant).
template <class R, class F>
[[nodiscard]] bool ModifierEnregistrement(TTableModele& table, uint32_t code, std::span<const uint8_t> octets,
                                          F&& ecrire)
{
    return table.Modifier(code, octets, [&](void* travail) { return ecrire(*static_cast<R*>(travail)); });
}

// A change of one field of the current record of `table` (record type R):
// the request carries the current record's identifier and the value's
// image; locally the value is written into the work record, which is
// stored (StockerCourant). A text is cut to the field's capacity. False
// when there is no current record.
template <class R, std::size_t N>
[[nodiscard]] bool ModifierChamp(TTableModele& table, uint32_t code, TypeChaineCourte<N> R::*champ,
                                 std::string_view texte, TEgalite egalite = TEgalite::Ecrire)
{
    TypeChaineCourte<N> valeur;
    valeur.Affecter(texte);
    return table.Modifier(code, OctetsChamp(valeur, valeur.Texte()), [&](void* travail) {
        auto& f = static_cast<R*>(travail)->*champ;
        if (egalite == TEgalite::Ignorer && f.Texte() == valeur.Texte())
            return false;
        f = valeur;
        return true;
    });
}
template <class R, class T>
    requires std::integral<T> || std::same_as<T, double>
[[nodiscard]] bool ModifierChamp(TTableModele& table, uint32_t code, T R::*champ, std::type_identity_t<T> valeur,
                                 TEgalite egalite = TEgalite::Ecrire)
{
    return table.Modifier(code, OctetsChamp(static_cast<const T&>(valeur), valeur), [&](void* travail) {
        T& f = static_cast<R*>(travail)->*champ;
        if (egalite == TEgalite::Ignorer && f == valeur)
            return false;
        f = valeur;
        return true;
    });
}
