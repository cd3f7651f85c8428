// A library in the card library's place that lacks its entries.
extern "C" __attribute__((visibility("default"))) int NOT_A_CARD_ENTRY()
{
    return 0;
}
