// Stands in for the syntax bundle's registration routine in programs that must
// not carry the built-in definitions: the validator that produces them, and
// tests that need a repository without them.
int qInitResources_velloram_syntax()
{
    return 1;
}
