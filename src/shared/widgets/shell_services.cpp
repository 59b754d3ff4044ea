// The meta-object code of the shell's services, which are declared in the header only.
#include "shared/widgets/shell_services.h"

#include "moc_shell_services.cpp"
