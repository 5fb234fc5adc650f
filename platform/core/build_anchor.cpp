// Keeps the libraries non-empty while their parts are being added.
