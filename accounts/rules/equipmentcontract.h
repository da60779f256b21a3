#pragma once

#include "leasecontract.h"
#include "picklist.h"

#include <functional>

// A lease of one large device ("大型设备租赁合同"): the contract's header and terms as every
// contract has them, one rent row (the model's rent per day, its period unit as entered)
// and one row of device terms (`dev_ice`: the device, entry fee, deposit, payment method,
// wages, places). Saved whole in one transaction; deleted with everything of the contract.
class EquipmentContract : public LeaseContract
{
public:
    explicit EquipmentContract(DataModule &data);

    // The device terms row (`ADO_zfbz`) and the lists it looks its values up in.
    Query &deviceTerms() { return m_device; }
    Query &paymentMethods() { return m_paymentMethods; }

    // Puts the rent and device-terms rows into edit, giving a contract without them its rows.
    void editRent();
    void editDeviceTerms();

    // Takes the picked device: the model and device always; the model's rent, period unit,
    // value and entry fee only while the contract is not saved yet.
    void pickDevice(int clBh, int deviceBh);

    // What an operator hears who saves a contract whose device another operator deleted, the
    // device named as the window shows it.
    static QString deletedDevice(const QString &number);
    // And one whose payment method another operator deleted.
    static QString deletedPaymentMethod(const QString &name);
    // And one whose device model another operator deleted (after moving its device away).
    static QString deletedModel(const QString &name);

    // The payment methods offered, as last read.
    PickList paymentMethodList();
    // Told once a payment method a save found deleted was cleared and the methods read again.
    std::function<void()> picksRead;

protected:
    QList<Query *> documentQueries() override;
    void prepareRows() override;
    void takeNamedRows() override;
    void rolledBack(const Rollback &rollback) override;
    void writeRows() override;
    std::pair<QString, Query *> printedTerms() override;

private:
    Query m_device;
    Query m_paymentMethods;
};
