/* An empty program: start-up and shut-down only. */
int main(void) { return 0; }
