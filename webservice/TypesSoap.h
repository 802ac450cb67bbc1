// The SOAP ports and operations of the web service as one table: for each
// operation its port, name, parameters with their wire types, result type
// and handler. The same table drives the dispatch of requests, the argument
// decoding (by declared type, whether or not a request carries xsi:type),
// the typing of answers, the WSDL document and the list-of-calls page.
//
// Texts held in values are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

// The namespace of the program's remotable types and the WSDL's target
// namespace.
inline constexpr std::string_view NamespaceServiceSvcW = "http://www.ostral-logiciels.fr/quarzel/QzSvcWTypes";

inline constexpr std::string_view NamespaceSoapEnveloppe = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view NamespaceSoapEncodage = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view NamespaceXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view NamespaceXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Scalar wire types. The keys are record numbers (unsigned 32-bit).
enum class TypeScalaireSoap : uint8_t {
    Chaine,           // xsd:string
    Booleen,          // xsd:boolean
    Cardinal,         // xsd:unsignedInt
    Date,             // xsd:date
    DateHeure,        // xsd:dateTime
    Duree,            // TQzSvcWDuree (double)
    Semaine,          // TQzSvcWSemaine (unsigned 16-bit)
    PlacementSeances, // TQzSvcWPlacementSeances (enumeration, ordinal 0..4)
    CleMatiere,
    CleMatiereType,
    CleModule,
    CleCursus,
    CleEnseignant,
    CleDiplome,
    ClePartition,
    CleTDOption,
    CleEtudiant,
    CleRegroupement,
    CleSalle,
    CleCours,
    CleFamille,
    CleRubrique,
};
inline constexpr int NombreTypesScalairesSoap = 22;

// A wire type: a scalar or a one-dimensional array of it.
struct TypeSoap {
    TypeScalaireSoap Scalaire = TypeScalaireSoap::Chaine;
    bool Tableau = false;
    bool operator==(const TypeSoap&) const = default;
};

constexpr TypeSoap Scalaire(TypeScalaireSoap s) { return {s, false}; }
constexpr TypeSoap TableauDe(TypeScalaireSoap s) { return {s, true}; }

// True for the 14 key types.
bool EstTypeCle(TypeScalaireSoap s);
// True for the types of the service namespace (keys, duration, week,
// placement); false for the XML Schema ones.
bool EstTypeService(TypeScalaireSoap s);
// Local XML name of a scalar: "string", "unsignedInt", "TQzSvcWCleMatiere"...
std::string_view NomXmlScalaire(TypeScalaireSoap s);
// Local XML name of a type: the scalar's, or "ArrayOf" + the scalar's.
std::string NomXmlType(TypeSoap t);
// The five names of the placement enumeration, by ordinal.
extern const char* const NomsPlacementSeances[5];

// A decoded argument or a result. Scalars: Chaine -> std::string, Booleen ->
// bool, Cardinal, keys, Semaine and PlacementSeances -> uint32_t, Date,
// DateHeure and Duree -> double (dates as TDateTime). Arrays: the vector of
// the same. monostate: no value (operations without result).
using ValeurSoap = std::variant<std::monostate, std::string, bool, uint32_t, double, std::vector<std::string>,
                                std::vector<bool>, std::vector<uint32_t>, std::vector<double>>;

// The empty value of a wire type (empty text, false, 0, empty array).
ValeurSoap ValeurParDefaut(TypeSoap t);

using ArgumentsSoap = std::vector<ValeurSoap>;

// An operation handler: receives the arguments in parameter order, already
// converted to their declared types, as the call's own (it may move them
// out); returns the result (monostate when the operation has none). A refusal raises ERemotableException (or any
// Exception), which becomes a SOAP fault carrying its message.
using GestionnaireOperationSoap = std::function<ValeurSoap(ArgumentsSoap&)>;

struct ParametreSoap {
    std::string Nom; // part name on the wire: "AMatiere", "ATableau"...
    TypeSoap Type;
};

enum class ServiceSvcW : uint8_t { Donnees, Admin };

struct PortSoap {
    std::string Interface;   // "IQzSvcWMatieres"
    std::string Classe;      // "TSvcWMatieres"
    std::string Mot;         // service word: "Matieres" (binding "Binding" + word, port "Port" + word)
    std::string Namespace;   // "urn:QzSvcWDonnees-PortMatieres"
    ServiceSvcW Service = ServiceSvcW::Donnees;
    std::string TitreFrancais; // heading of the list-of-calls page
    std::vector<TypeScalaireSoap> TypesCles; // key types registered with the port
    std::vector<std::string> ClesMessages;   // message keys its rows derive (each has a text)
};

struct OperationSoap {
    size_t Port = 0;                     // index in the table's ports
    std::string Nom;                     // unique across all ports
    std::vector<ParametreSoap> Parametres;
    bool AvecResultat = false;
    TypeSoap Resultat;
    GestionnaireOperationSoap Gestionnaire;
    std::string Remarque; // optional French remark, written as wsdl:documentation (Windows-1252)
};

// The table of ports and operations. Ports keep their insertion order (the
// order of the WSDL's port types, bindings and service ports); operations
// keep their order within each port (interface order).
class TableOperationsSoap {
public:
    size_t AjouterPort(PortSoap port);
    // Adds an operation to a port. Raises EInvalidOperation when the name is
    // already used by any port or the port index is out of range.
    void AjouterOperation(OperationSoap operation);

    const std::vector<PortSoap>& Ports() const { return ports_; }
    PortSoap& PortModifiable(size_t port) { return ports_.at(port); }
    // Operations in port order, then interface order.
    std::vector<const OperationSoap*> OperationsDuPort(size_t port) const;
    const std::vector<OperationSoap>& Operations() const { return operations_; }
    // Null when no operation has this name (a hashed index: every request
    // looks its operation up).
    const OperationSoap* Chercher(std::string_view nom) const;
    OperationSoap* ChercherModifiable(std::string_view nom);
    const PortSoap& PortDe(const OperationSoap& op) const { return ports_.at(op.Port); }

private:
    struct HachageNom {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<PortSoap> ports_;
    std::vector<OperationSoap> operations_;
    // Operation name -> position in operations_.
    std::unordered_map<std::string, size_t, HachageNom, std::equal_to<>> index_;
};

// The SOAP action of an operation: the port namespace, "#" and its name.
std::string ActionSoap(const TableOperationsSoap& table, const OperationSoap& op);

// An operation that only reads: it has a result and does not create (the
// creations, "Creer..." and "Ajouter...", answer with the key of what they
// made). Every operation without a result changes something.
bool OperationDeLecture(const OperationSoap& op);

// Typed access to the arguments of a handler. Raise EInvalidCast when the
// argument at `i` does not hold that kind of value.
const std::string& ArgChaine(const ArgumentsSoap& a, size_t i);
bool ArgBooleen(const ArgumentsSoap& a, size_t i);
uint32_t ArgCardinal(const ArgumentsSoap& a, size_t i);
double ArgReel(const ArgumentsSoap& a, size_t i);
const std::vector<std::string>& ArgChaines(const ArgumentsSoap& a, size_t i);
const std::vector<bool>& ArgBooleens(const ArgumentsSoap& a, size_t i);
const std::vector<uint32_t>& ArgCardinaux(const ArgumentsSoap& a, size_t i);
const std::vector<double>& ArgReels(const ArgumentsSoap& a, size_t i);
