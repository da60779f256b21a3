#pragma once

#include "accountframe.h"

// A reward or penalty (`fkd`, numbered "FK"): an amount above 0 rewards, below 0 penalises
// the role object of a role kind, which its save takes: a person, vehicle or team deleted since
// it was picked stops the save, named as the object box showed it. The object list follows the
// role: a change of role by the operator clears the object, a load keeps it.
class RewardBill : public AccountFrame
{
public:
    explicit RewardBill(DataModule &data);

    static const AccountDocument &document();

    void LoadBill(int key) { Load(key); }

    // The objects of the role shown (`bh`, `mc`), for the object box.
    Query &objects() { return m_objects; }
    // The role kind shown, and its text; 0 and empty without one.
    int role() const;
    QString roleText() const;
    // The name of the object shown, as the object box shows it; empty without one.
    QString objectName() const;
    // Told when the object list changed for another role, for the object box's label.
    std::function<void()> roleShown;

private:
    void started(DataSet &row) override;
    void loaded() override;
    void readPicks() override;
    QString pickedName(const NamedRow &row) override;
    QVariant parameter(const SavedColumn &column) const override;
    void documentVariables(bool designing) override;
    void showRole(int code);

    Query m_objects;
    int m_objectsRole = 0;
};
