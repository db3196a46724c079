// Placeholder so that a folder without sources yet still makes a library.
