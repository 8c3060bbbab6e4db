// Linked with every object of one layer and only the layers below it: the
// link succeeds only while the layer references nothing above itself.
int main() { return 0; }
