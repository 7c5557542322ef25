// Process entry: replaced by the application shell's entry.
int main() { return 0; }
