/* A few lines to export. */
int main(void)
{
    return 0;
}
