// The network base of the object database: a base known on both sides of a
// connection by a 16-byte identifier, declared to the other side and taking
// back the identifier the other side declared, and keeping the interlocutor
// types through which its changes travel (it forwards its transactions to
// them in list order).
//
// The object database's tables and articles are not part of this program
// yet: a base here declares itself alone (its declaration counts 0 tables).
#pragma once

#include "messaging/Interlocuteur.h"
#include "messaging/ObjetReseau.h"

#include <string>
#include <vector>

class TBaseReseau : public TCustomSerializable,
                    public IObjetReseau,
                    public IIdentifiable,
                    public IDeclarable,
                    public ITransaction {
    QZ_CLASSE(TBaseReseau)
    // Registered in the identification map under a new identifier.
    explicit TBaseReseau(std::string nom);
    explicit TBaseReseau(TVierge v) : TCustomSerializable(v) {}
    ~TBaseReseau() override;

    const std::string& Nom() const { return nom_; }

    // The class name joins the list (once); the registered type of that class.
    TTypeInterlocuteur* AjouterTypeInterlocuteur(const TClasse* classe);
    // The registered type when its class name is in the list, else nullptr.
    TTypeInterlocuteur* TypeInterlocuteur(const TClasse* classe);
    const std::vector<std::string>& TypesInterlocuteur() const { return types_; }

    // IObjetReseau
    void SetIdent(const TGUID& ident) override { ident_ = ident; }
    TGUID GetIdent() override { return ident_; }
    void DeclarerObjet(TDeclarationObjetsReseau& declarations) override;
    void AppliquerDeclaration(TDeclarationObjetsReseau& declarations) override;
    // IIdentifiable / IDeclarable: the 16 identifier bytes.
    void EcrireIdent(IFormatter& f) override { EcrireIdentifiant(ident_, f); }
    void LireIdent(IFormatter& f) override { LireIdentifiant(ident_, f); }
    void EcrireDeclaration(IFormatter& f) override { EcrireIdentifiant(ident_, f); }
    void LireDeclaration(IFormatter& f) override { LireIdentifiant(ident_, f); }

    // ITransaction: forwarded to the listed interlocutor types in list order.
    void DebuterTransaction() override;
    void TerminerTransaction() override;
    TErreur* SerialiserTransaction(IFormatter&) override { return nullptr; }
    // Errors of the types gathered under "<class> : ValiderTransaction".
    TErreur* ValiderTransaction() override;
    bool EnTransaction() override { return enTransaction_ != 0; }

private:
    std::string nom_;
    TGUID ident_{};
    std::vector<std::string> types_;
    uint8_t enTransaction_ = 0;
};

// The declaration of a base: class name and identifier, the name twice, the
// number of tables (u32).
class TInfoDeclarationBaseReseau : public TInfoDeclarationObjetReseau {
    QZ_CLASSE(TInfoDeclarationBaseReseau)
    explicit TInfoDeclarationBaseReseau(TBaseReseau* base);
    explicit TInfoDeclarationBaseReseau(TVierge v) : TInfoDeclarationObjetReseau(v) {}

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    std::string Nom;
    uint32_t NombreTables = 0;
};

// Module initialisation: both classes by name.
void InitialiserBaseReseau();
