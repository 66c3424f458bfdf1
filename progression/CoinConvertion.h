#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "progression/PurchaseFragment.h"

// A coin converter row: each tap adds a fixed number of units for a fixed price.
class Convertor : public CoinShopRow {
public:
    int32_t amount = 1000;   // units a tap adds
    int32_t totalAmount = 0;  // units chosen
    void bind(eng::Binder& b) override;
    int32_t ConvertAmount() const { return totalAmount; }
    int32_t Quantity() const override { return totalAmount; }

protected:
    int32_t Step() const override { return amount; }
    void SetQuantity(int32_t units) override { totalAmount = units; }
    std::string QuantityText() const override;
};

// The coin converter (small window 6): coins into points and experience in fixed steps. Coin
// rows here do not get the coin upgrade's bonus.
class CoinConvertion : public CoinShopWindow {
public:
    std::vector<Convertor*> convertList;
    void bind(eng::Binder& b) override;
    void ConfirmConvertion() { Confirm(); }

protected:
    std::vector<CoinShopRow*> Rows() const override { return {convertList.begin(), convertList.end()}; }
    bool CountCoinUpgrade() const override { return false; }
    const char* Kind() const override { return "converter"; }
};
