/*
 * Describes the SOAP value types, keeps the table of operations and reads typed arguments out of a
 * call's list. Ports are added first, since an operation is accepted only for a port index that
 * already exists; operations are then found by name through an index of positions that each
 * insertion keeps in step. The pointers handed out lead into the table itself, so they should not
 * be kept across a later AjouterOperation.
 */
#include "webservice/TypesSoap.h"

#include "runtime/SysUtils.h"

#include <algorithm>

namespace {

struct InfoScalaire {
    const char* Nom;
    bool Service;
};

// Indexed by the numeric value of TypeScalaireSoap, so the rows must follow the order of that
// enumeration. A forgotten row still compiles and leaves a null name at the end.
const InfoScalaire kScalaires[NombreTypesScalairesSoap] = {
    {"string", false},
    {"boolean", false},
    {"unsignedInt", false},
    {"date", false},
    {"dateTime", false},
    {"TQzSvcWDuree", true},
    {"TQzSvcWSemaine", true},
    {"TQzSvcWPlacementSeances", true},
    {"TQzSvcWCleMatiere", true},
    {"TQzSvcWCleMatiereType", true},
    {"TQzSvcWCleModule", true},
    {"TQzSvcWCleCursus", true},
    {"TQzSvcWCleEnseignant", true},
    {"TQzSvcWCleDiplome", true},
    {"TQzSvcWClePartition", true},
    {"TQzSvcWCleTDOption", true},
    {"TQzSvcWCleEtudiant", true},
    {"TQzSvcWCleRegroupement", true},
    {"TQzSvcWCleSalle", true},
    {"TQzSvcWCleCours", true},
    {"TQzSvcWCleFamille", true},
    {"TQzSvcWCleRubrique", true},
};

// Checks the position, then the type the variant really holds; no conversion is tried. The text in
// attendu serves only the message: a string read by ArgReel at position 0 throws "Argument 0 :
// double attendu".
template <class T>
const T& Extraire(const ArgumentsSoap& a, size_t i, const char* attendu)
{
    if (i >= a.size())
        throw EInvalidCast(Format("Argument %d absent", {static_cast<int>(i)}));
    const T* v = std::get_if<T>(&a[i]);
    if (!v)
        throw EInvalidCast(Format("Argument %d : %s attendu", {static_cast<int>(i), attendu}));
    return *v;
}

} // namespace

const char* const NomsPlacementSeances[5] = {"mcPlaceFixe", "mcPlaceFixeSeancesMobiles", "mcPlaceVariable",
                                             "mcPlaceVariableSeancesMobiles", "mcPlaceVariableSeancesCumulables"};

// Relies on the key types being the last of the enumeration: a type added after them would be
// taken for a key.
bool EstTypeCle(TypeScalaireSoap s) { return s >= TypeScalaireSoap::CleMatiere; }

bool EstTypeService(TypeScalaireSoap s) { return kScalaires[static_cast<int>(s)].Service; }

std::string_view NomXmlScalaire(TypeScalaireSoap s) { return kScalaires[static_cast<int>(s)].Nom; }

std::string NomXmlType(TypeSoap t)
{
    std::string nom(NomXmlScalaire(t.Scalaire));
    return t.Tableau ? "ArrayOf" + nom : nom;
}

// The variant alternative chosen here must be the one the Arg readers ask for. A TQzSvcWDuree
// starts as 0.0, which ArgReel accepts and ArgCardinal refuses; weeks, placements and keys take
// the default branch and start as 0.
ValeurSoap ValeurParDefaut(TypeSoap t)
{
    switch (t.Scalaire) {
    case TypeScalaireSoap::Chaine:
        return t.Tableau ? ValeurSoap(std::vector<std::string>{}) : ValeurSoap(std::string{});
    case TypeScalaireSoap::Booleen:
        return t.Tableau ? ValeurSoap(std::vector<bool>{}) : ValeurSoap(false);
    case TypeScalaireSoap::Date:
    case TypeScalaireSoap::DateHeure:
    case TypeScalaireSoap::Duree:
        return t.Tableau ? ValeurSoap(std::vector<double>{}) : ValeurSoap(0.0);
    default:
        return t.Tableau ? ValeurSoap(std::vector<uint32_t>{}) : ValeurSoap(uint32_t{0});
    }
}

// Ports are appended, so the indexes returned earlier keep their meaning.
size_t TableOperationsSoap::AjouterPort(PortSoap port)
{
    ports_.push_back(std::move(port));
    return ports_.size() - 1;
}

void TableOperationsSoap::AjouterOperation(OperationSoap operation)
{
    if (operation.Port >= ports_.size())
        throw EInvalidOperation("Port inconnu pour l'op\xE9" "ration " + operation.Nom);
    // Names are unique across all ports, because the index holds the name alone. Both checks come
    // before any change, so a refused operation leaves the table as it was.
    if (Chercher(operation.Nom))
        throw EInvalidOperation("Op\xE9" "ration d\xE9" "clar\xE9" "e deux fois : " + operation.Nom);
    // Keep the operations grouped by port, in declaration order inside a
    // port: the operations are in port order, so the new one goes after the
    // last of its port. The ports declare their operations one port after
    // the other, so that place is nearly always the end, where no operation
    // moves and the name index stays as it is.
    const auto pos = std::upper_bound(operations_.begin(), operations_.end(), operation.Port,
                                      [](size_t port, const OperationSoap& op) { return port < op.Port; });
    // With operations of ports 0, 0, 1 and a new one for port 0, position is 2: the name indexed
    // at 2 goes to 3, then the new name takes 2.
    const size_t position = static_cast<size_t>(pos - operations_.begin());
    if (position < operations_.size())
        for (auto& [nom, i] : index_)
            if (i >= position)
                ++i;
    // Must precede the insertion below, which moves the operation and its name away.
    index_.emplace(operation.Nom, position);
    operations_.insert(pos, std::move(operation));
}

// Gives the operations in declaration order; an unknown port gives an empty list.
std::vector<const OperationSoap*> TableOperationsSoap::OperationsDuPort(size_t port) const
{
    std::vector<const OperationSoap*> ops;
    for (const auto& op : operations_)
        if (op.Port == port)
            ops.push_back(&op);
    return ops;
}

const OperationSoap* TableOperationsSoap::Chercher(std::string_view nom) const
{
    auto it = index_.find(nom);
    return it == index_.end() ? nullptr : &operations_[it->second];
}

// Changing Nom or Port through this pointer would break the name index or the port order that
// AjouterOperation searches.
OperationSoap* TableOperationsSoap::ChercherModifiable(std::string_view nom)
{
    auto it = index_.find(nom);
    return it == index_.end() ? nullptr : &operations_[it->second];
}

// DemandeDeLecture cuts the action at its last "#" to get the operation's name back, so the name
// itself must not contain one.
std::string ActionSoap(const TableOperationsSoap& table, const OperationSoap& op)
{
    return table.PortDe(op).Namespace + "#" + op.Nom;
}

bool OperationDeLecture(const OperationSoap& op)
{
    // A result alone does not make a reading: CreerPartition returns a key yet changes the data.
    // An operation that changes data, returns a result and starts with another prefix would count
    // as a reading.
    return op.AvecResultat && !op.Nom.starts_with("Creer") && !op.Nom.starts_with("Ajouter");
}

// The reference points into the argument list and lives no longer than it; the array readers below
// do the same.
const std::string& ArgChaine(const ArgumentsSoap& a, size_t i) { return Extraire<std::string>(a, i, "string"); }
bool ArgBooleen(const ArgumentsSoap& a, size_t i) { return Extraire<bool>(a, i, "boolean"); }
uint32_t ArgCardinal(const ArgumentsSoap& a, size_t i) { return Extraire<uint32_t>(a, i, "unsignedInt"); }
double ArgReel(const ArgumentsSoap& a, size_t i) { return Extraire<double>(a, i, "double"); }
const std::vector<std::string>& ArgChaines(const ArgumentsSoap& a, size_t i)
{
    return Extraire<std::vector<std::string>>(a, i, "ArrayOfstring");
}
const std::vector<bool>& ArgBooleens(const ArgumentsSoap& a, size_t i)
{
    return Extraire<std::vector<bool>>(a, i, "ArrayOfboolean");
}
const std::vector<uint32_t>& ArgCardinaux(const ArgumentsSoap& a, size_t i)
{
    return Extraire<std::vector<uint32_t>>(a, i, "ArrayOfunsignedInt");
}
const std::vector<double>& ArgReels(const ArgumentsSoap& a, size_t i)
{
    return Extraire<std::vector<double>>(a, i, "ArrayOfdouble");
}
