/*
 * Fills the registry it is given by calling the register functions of shell, common, printing,
 * interfaces, cards and charge, in that order.
 */
#include "support/Subsystems.h"

#include "shell/register.h"
#include "common/register.h"
#include "printing/register.h"
#include "interfaces/register.h"
#include "cards/register.h"
#include "charge/register.h"

namespace his::test {

void registerSubsystems(Registry& r)
{
    shell::registerSubsystem(r);
    common::registerSubsystem(r);
    printing::registerSubsystem(r);
    interfaces::registerSubsystem(r);
    cards::registerSubsystem(r);
    charge::registerSubsystem(r);
}

} // namespace his::test
