/*
 * Binds the authored data of the converter's rows and window after their shop bases have bound
 * theirs, and shortens the chosen total for display.
 */
#include "progression/CoinConvertion.h"

#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "engine/scene/Registry.h"

QUORREL_COMPONENT(Convertor);
QUORREL_COMPONENT(CoinConvertion);

void Convertor::bind(eng::Binder& b) {
    CoinShopRow::bind(b);
    b.value("amount", amount);
}

std::string Convertor::QuantityText() const { return NumberFormat::Short(totalAmount); }

void CoinConvertion::bind(eng::Binder& b) {
    CoinShopWindow::bind(b);
    b.refs("convertList", convertList);
}
