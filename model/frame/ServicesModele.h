// What the timetable model needs of the data client: the exclusive-mode
// flag, the synchronous request to the data server, the stack of operations
// in progress and the change notifications of local edits.
//
// The model reaches them only through IServicesModele, so that the table
// units are the same whether they run against the data client of the
// program, a local base without server, or a test double that records every
// request. One implementation may be installed for the process
// (InstallerServicesModele); until one is, the data client's services
// answer: the operation-code stack (dataclient/SupTraitement.h), the
// synchronous request (EnvoyerRequeteAuServeur, dataclient/ApplicationNetlib.h:
// false while no data client is installed), the change signals of the
// network layer (MarquerArticleModifie, SignalerModificationSession), and the
// exclusive-mode flag given by DefinirHorsModeExclusif (outside exclusive
// mode until then).
//
// Main thread only, like every table operation.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

class IServicesModele {
public:
    virtual ~IServicesModele() = default;

    // True in the normal case: this client does not hold the exclusive mode,
    // so changes go to the data server as requests.
    virtual bool HorsModeExclusif() = 0;

    // Sends a request to the data server and waits for its answer.
    // `reponse`: when not null, receives the answer's data after the result
    // byte, at most `tailleReponse` bytes (an answer longer than that is a
    // failed request). Returns the server's result (false on refusal, lost
    // connection, or another request still waiting).
    virtual bool EnvoyerRequeteAuServeur(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                                         std::vector<uint8_t>* reponse, uint32_t tailleReponse,
                                         bool fenetreAttente) = 0;

    // The stack of operation codes in progress (0x80TTOOFF).
    virtual void EmpilerTraitement(uint32_t code) = 0;
    virtual void DepilerTraitement() = 0;
    virtual uint32_t TraitementCourant() = 0;

    // A local edit changed the current record of a table: genre 0 creation,
    // 1 modification, 2 deletion (called while the record is still current).
    virtual void MarquerArticleModifie(uint8_t genre, int32_t numeroTable) = 0;
    // The work session changed.
    virtual void SignalerModificationSession() = 0;
    // A change was made here in exclusive mode, whatever it changed (records,
    // settings, user parameters): counted with the marked records, so that
    // the end of the mode knows this copy holds what the data server may not.
    virtual void CompterModificationLocale() {}
};

// Where the data client's exclusive-mode flag is read (the application shell
// binds it to the data client's HorsModeExclusif).
void DefinirHorsModeExclusif(std::function<bool()> horsModeExclusif);

// The installed services (the data client's when none is installed).
IServicesModele& ServicesModele();
// Installs `services` (nullptr: back to the local ones); returns the previous
// installed one (nullptr for the local ones). The caller keeps ownership.
IServicesModele* InstallerServicesModele(IServicesModele* services);

// Pushes an operation code for the life of the object: popped on every exit,
// exceptions included.
class TGardeTraitementModele {
public:
    explicit TGardeTraitementModele(uint32_t code) { ServicesModele().EmpilerTraitement(code); }
    ~TGardeTraitementModele() { ServicesModele().DepilerTraitement(); }
    TGardeTraitementModele(const TGardeTraitementModele&) = delete;
    TGardeTraitementModele& operator=(const TGardeTraitementModele&) = delete;
};

// The pattern of every setting's setter: nothing (false) when the value is
// unchanged; otherwise, under `code`, either the value is stored locally
// (`stocker`, when `local` or in exclusive mode: the result is true) or the
// request goes to the data server with `parametre` and `donnees` and no
// answer buffer (the result is the request's; the value changes when the
// server sends the change back).
[[nodiscard]] bool ChangerReglage(bool inchange, bool local, uint32_t code, int32_t parametre,
                                  std::span<const uint8_t> donnees, bool fenetreAttente, void (*stocker)(void*),
                                  void* contexte);

template <class F>
[[nodiscard]] bool ChangerReglage(bool inchange, bool local, uint32_t code, int32_t parametre,
                                  std::span<const uint8_t> donnees, bool fenetreAttente, F&& stocker)
{
    using G = std::remove_reference_t<F>;
    return ChangerReglage(
        inchange, local, code, parametre, donnees, fenetreAttente, [](void* c) { (*static_cast<G*>(c))(); },
        const_cast<void*>(static_cast<const void*>(&stocker)));
}
